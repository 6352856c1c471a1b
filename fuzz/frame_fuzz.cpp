// Fuzz target for the terminal difference engine: random terminal sizes, capability sets and
// runs of frames (changed cells, moved bodies, cursor jumps, resizes, suspends) for both
// programs' layouts. Whatever the frames, the output holds no control byte outside an escape
// sequence and never places the cursor or a scroll region outside the terminal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screen/platform/terminal/frame_encoder.h"
#include "screen/platform/terminal/presenter.h"
#include "screen/platform/terminal/terminal_caps.h"

namespace {

using namespace dv;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Below(int n) { return n <= 1 ? 0 : Byte() % n; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

TerminalCaps Caps(Input& in) {
  TerminalCaps caps = EcmaCaps(in.Below(2) ? 256 : in.Below(2) ? 8 : 0);
  const int drop = in.Byte();
  if (drop & 1) caps.csr.clear();
  if (drop & 2) caps.hpa.clear(), caps.vpa.clear();
  if (drop & 4) caps.ech.clear();
  if (drop & 8) caps.bce = false;
  if (drop & 16) caps.dl.clear(), caps.dl1.clear();
  if (drop & 32) caps.lateWrap = false;
  if (drop & 64) caps.ecmaSgr = false;
  return caps;
}

// Checks the bytes: every control byte starts a sequence or is a line feed, carriage return
// or backspace; CSI moves and regions stay inside the terminal.
void Check(const std::string& out, int columns, int rows) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == '\n' || b == '\r' || b == '\b') continue;
    if (b != 0x1B) {
      if (b < 0x20 || b == 0x7F) std::abort();
      continue;
    }
    if (i + 1 >= out.size()) std::abort();
    const char kind = out[i + 1];
    if (kind == ']') {  // a title, ended by BEL
      const std::size_t end = out.find('\a', i);
      if (end == std::string::npos) std::abort();
      i = end;
      continue;
    }
    if (kind != '[') {
      ++i;  // a two-byte sequence (ESC M)
      continue;
    }
    std::size_t j = i + 2;
    int params[4] = {0, 0, 0, 0};
    int count = 0;
    while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';' ||
                              out[j] == '?' || out[j] == ' ')) {
      if (out[j] == ';' && count < 3) ++count;
      if (out[j] >= '0' && out[j] <= '9') params[count] = params[count] * 10 + (out[j] - '0');
      ++j;
    }
    if (j >= out.size()) std::abort();
    const char final = out[j];
    const bool isPrivate = out[i + 2] == '?';
    if (isPrivate) {
      i = j;
      continue;
    }
    if (final == 'H' && (params[0] > rows || params[1] > columns)) std::abort();
    if (final == 'G' && params[0] > columns) std::abort();
    if (final == 'd' && params[0] > rows) std::abort();
    if (final == 'r' && (params[0] > params[1] || params[1] > rows)) std::abort();
    i = j;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  PresenterOptions options;
  options.alternateScreen = in.Below(2) == 0;
  options.newlineReturns = !options.alternateScreen;
  options.utf8 = in.Below(2) == 0;
  Presenter presenter(Caps(in), options);
  int columns = 60 + in.Below(70);
  int rows = 20 + in.Below(30);
  Check(presenter.Start(), columns, rows);
  Frame frame;
  for (int step = 0; step < 40 && !in.Empty(); ++step) {
    const int op = in.Below(8);
    if (op == 0) {
      columns = 1 + in.Below(130);
      rows = 1 + in.Below(50);
    } else if (op == 1) {
      Check(presenter.Stop(), columns, rows);
      Check(presenter.Start(), columns, rows);
    } else if (op == 2) {
      // The body moves by some rows, as a scroll of the page does.
      const int k = in.Below(23) - 11;
      ScreenBuffer moved = frame.screen;
      for (int r = 2; r <= 24; ++r) {
        const int from = r + k;
        for (int c = 1; c <= kScreenColumns; ++c)
          moved.At(c, r) = from >= 2 && from <= 24 ? frame.screen.At(c, from) : ScreenCell{' ', 0x17};
      }
      frame.screen = moved;
    } else {
      const int cells = in.Below(40);
      for (int i = 0; i < cells; ++i) {
        const int c = 1 + in.Below(kScreenColumns);
        const int r = 1 + in.Below(kScreenRows);
        frame.screen.At(c, r) = ScreenCell{in.Byte(), in.Byte()};
      }
      frame.cursorColumn = 1 + in.Below(kScreenColumns);
      frame.cursorRow = 1 + in.Below(kScreenRows);
      frame.cursorVisible = in.Below(2) == 0;
      frame.cursorStart = static_cast<std::uint8_t>(in.Below(14));
      frame.cursorEnd = static_cast<std::uint8_t>(in.Below(14));
      frame.mono = in.Below(4) == 0;
      frame.brightBackground = in.Below(2) == 0;
    }
    Check(presenter.Show(frame, columns, rows, in.Below(8) == 0), columns, rows);
  }
  Check(presenter.Stop(), columns, rows);
  return 0;
}
