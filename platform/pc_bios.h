// The stand-in for the PC's BIOS video and printer services and the CGA ports, knowing only the
// functions the programs call. It answers as the chosen adapter and printer destination would.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "screen/platform.h"

namespace dv {

enum class AdapterKind { Mono, Cga, Ega, Vga };

// "mono", "cga", "ega" or "vga"; anything else gives no value.
std::optional<AdapterKind> ParseAdapterKind(std::string_view name);

// BIOS printer status bits (INT 17h AH 02h): 90h is "not busy, selected".
constexpr std::uint8_t kPrinterReadyStatus = 0x90;
constexpr std::uint8_t kPrinterOfflineStatus = 0x08;  // I/O error, not selected

class PcBios : public PcHardware {
 public:
  PcBios(AdapterKind kind, std::function<std::uint8_t()> printerStatus);

  void Interrupt(std::uint8_t number, RegisterPack& regs) override;
  void PortOut(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t PortIn(std::uint16_t port) override;

  AdapterKind Adapter() const { return kind_; }
  bool IsMono() const override { return kind_ == AdapterKind::Mono; }
  // Bit 7 of an attribute selects a bright background (true) or blinking (false).
  bool BrightBackground() const override { return brightBackground_; }
  bool CursorVisible() const override;
  std::uint8_t CursorStart() const override { return cursorStart_; }
  std::uint8_t CursorEnd() const override { return cursorEnd_; }

 private:
  AdapterKind kind_;
  std::function<std::uint8_t()> printerStatus_;
  bool brightBackground_ = false;
  std::uint8_t cursorStart_ = 6;
  std::uint8_t cursorEnd_ = 7;
};

}  // namespace dv
