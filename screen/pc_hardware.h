// The PC hardware the screen layer and the print dialog program directly: BIOS interrupts with
// their registers, and the I/O ports. The screen layer owns this interface; a platform answers
// it with its stand-in, so the code above it reads like the PC procedures it follows.
#pragma once

#include <cstdint>

namespace dv {

// The registers of a BIOS interrupt call.
struct RegisterPack {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;

  std::uint8_t Ah() const { return ax >> 8; }
  std::uint8_t Al() const { return ax & 0xFF; }
  std::uint8_t Bh() const { return bx >> 8; }
  std::uint8_t Bl() const { return bx & 0xFF; }
  std::uint8_t Ch() const { return cx >> 8; }
  std::uint8_t Cl() const { return cx & 0xFF; }
  void SetAh(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
  void SetAl(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
  void SetBh(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0x00FF) | (v << 8)); }
  void SetBl(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0xFF00) | v); }
  void SetCh(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0x00FF) | (v << 8)); }
  void SetCl(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0xFF00) | v); }
};

class PcHardware {
 public:
  virtual ~PcHardware() = default;
  virtual void Interrupt(std::uint8_t number, RegisterPack& regs) = 0;
  virtual void PortOut(std::uint16_t port, std::uint8_t value) = 0;
  virtual std::uint8_t PortIn(std::uint16_t port) = 0;

  // What the display shows as the last calls left it: the adapter's kind, bit 7 of the
  // attributes as blinking or as bright backgrounds, and the cursor's visibility and scan lines.
  virtual bool IsMono() const = 0;
  virtual bool BrightBackground() const = 0;
  virtual bool CursorVisible() const = 0;
  virtual std::uint8_t CursorStart() const = 0;
  virtual std::uint8_t CursorEnd() const = 0;
};

}  // namespace dv
