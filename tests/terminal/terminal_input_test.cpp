// The terminal's key reader on pipes: a signal's wake-up is not kept waiting behind a key
// sequence that has only begun, and the key is still finished by the next wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "screen/pc_keys.h"
#include "platform/terminal/terminal_input.h"

namespace dv {
namespace {

class Pipe {
 public:
  Pipe() { ok_ = ::pipe(fds_) == 0; }
  ~Pipe() {
    if (ok_) ::close(fds_[0]), ::close(fds_[1]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool Ok() const { return ok_; }
  int Read() const { return fds_[0]; }
  void Write(const std::string& bytes) const {
    ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

 private:
  int fds_[2] = {-1, -1};
  bool ok_ = false;
};

TEST(TerminalInput, ASignalDuringAPartialKeyIsNotKeptWaiting) {
  Pipe keys, wake;
  ASSERT_TRUE(keys.Ok() && wake.Ok());
  TerminalInput input(keys.Read(), true);
  keys.Write("\x1b[1;");
  wake.Write("s");  // a signal arrived meanwhile
  input.Wait(-1, wake.Read());
  EXPECT_TRUE(input.Empty()) << "the key is not finished yet";
  // The rest of the key comes soon after: still the whole key, not "5" and "A".
  keys.Write("5A");
  char drained;
  ASSERT_EQ(::read(wake.Read(), &drained, 1), 1);
  input.Wait(-1, wake.Read());
  ASSERT_FALSE(input.Empty());
  EXPECT_EQ(input.Pop(), (PcKey{pc_key::kCtrlUp, true}));
  EXPECT_TRUE(input.Empty());
}

}  // namespace
}  // namespace dv
