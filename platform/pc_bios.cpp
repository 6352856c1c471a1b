// The BIOS stand-in: INT 10h AH 0Fh, 01h, AX 1003h and the three EGA/VGA probes, INT 17h AH 02h,
// and the CGA mode-control and status ports.
#include "platform/pc_bios.h"

#include <utility>

namespace dv {

std::optional<AdapterKind> ParseAdapterKind(std::string_view name) {
  if (name == "mono") return AdapterKind::Mono;
  if (name == "cga") return AdapterKind::Cga;
  if (name == "ega") return AdapterKind::Ega;
  if (name == "vga") return AdapterKind::Vga;
  return std::nullopt;
}

PcBios::PcBios(AdapterKind kind, std::function<std::uint8_t()> printerStatus)
    : kind_(kind), printerStatus_(std::move(printerStatus)) {
  if (kind_ == AdapterKind::Mono) {
    cursorStart_ = 12;
    cursorEnd_ = 13;
  }
}

bool PcBios::CursorVisible() const {
  // Bit 5 of the start line disables the cursor; a start below the end shows nothing either.
  if (cursorStart_ & 0x20) return false;
  return cursorStart_ <= cursorEnd_;
}

void PcBios::Interrupt(std::uint8_t number, RegisterPack& regs) {
  if (number == 0x17) {
    if (regs.Ah() == 0x02) {
      regs.SetAh(printerStatus_ ? printerStatus_() : kPrinterOfflineStatus);
    }
    return;
  }
  if (number != 0x10) return;
  const bool vga = kind_ == AdapterKind::Vga;
  const bool egaOrVga = vga || kind_ == AdapterKind::Ega;
  switch (regs.Ah()) {
    case 0x0F:  // video mode, columns, page
      regs.SetAl(kind_ == AdapterKind::Mono ? 7 : 3);
      regs.SetAh(80);
      regs.SetBh(0);
      break;
    case 0x01:  // cursor shape
      cursorStart_ = regs.Ch();
      cursorEnd_ = regs.Cl();
      break;
    case 0x10:  // AX 1003h: blinking or intensity
      if (regs.Al() == 0x03 && egaOrVga) brightBackground_ = regs.Bl() == 0;
      break;
    case 0x1C:  // VGA save/restore state: query buffer size
      if (vga && regs.Al() == 0x00) regs.SetAl(0x1C);
      break;
    case 0x12:
      if (regs.Bl() == 0x32 && vga) {
        regs.SetAl(0x12);  // VGA video addressing supported
      } else if (regs.Bl() == 0x10 && egaOrVga) {
        regs.SetBh(0);     // colour mode
        regs.SetBl(3);     // 256 KiB
        regs.cx = 0x0009;  // feature bits and switch settings
      }
      break;
    default:
      break;
  }
}

void PcBios::PortOut(std::uint16_t port, std::uint8_t value) {
  if (port == 0x3D8 && kind_ == AdapterKind::Cga) brightBackground_ = (value & 0x20) == 0;
}

std::uint8_t PcBios::PortIn(std::uint16_t port) {
  // The CGA status port always reports a vertical retrace, so writes never wait.
  if (port == 0x3DA && kind_ == AdapterKind::Cga) return 0x09;
  return 0xFF;
}

}  // namespace dv
