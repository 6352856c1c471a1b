// A serial line is told apart by its driver's serial settings, which a pseudo-terminal and a
// console do not have.
#include "platform/terminal/line_speed.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>

namespace dv {

long BaudOfSpeed(speed_t code) {
  struct Speed {
    speed_t code;
    long baud;
  };
  // A termios speed code need not equal its rate (B9600 is 13 on Linux), so each code is looked
  // up, not converted.
  static constexpr Speed kSpeeds[] = {
      {B50, 50},           {B75, 75},           {B110, 110},         {B134, 134},
      {B150, 150},         {B200, 200},         {B300, 300},         {B600, 600},
      {B1200, 1200},       {B1800, 1800},       {B2400, 2400},       {B4800, 4800},
      {B9600, 9600},       {B19200, 19200},     {B38400, 38400},     {B57600, 57600},
      {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
      {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000},
      {B1500000, 1500000}, {B2000000, 2000000}, {B2500000, 2500000}, {B3000000, 3000000},
      {B3500000, 3500000}, {B4000000, 4000000}};
  for (const Speed& s : kSpeeds)
    if (s.code == code) return s.baud;
  return 0;
}

long PacedLineSpeed(int fd, const char* declared) {
  if (declared != nullptr && *declared != '\0') {
    char* end = nullptr;
    // strtol reports overflow only through errno and never clears it, so an old error would reject
    // a good number.
    errno = 0;
    const long baud = std::strtol(declared, &end, 10);
    // The whole string must be the number: "9600" returns 9600, while "9600x", "0" or "-5" falls
    // through to the line's own speed.
    if (errno == 0 && *end == '\0' && baud > 0) return baud;
  }
  struct serial_struct serial {};
  // This comes before tcgetattr, which succeeds on a pseudo-terminal too and would yield its
  // meaningless speed.
  if (::ioctl(fd, TIOCGSERIAL, &serial) != 0) return 0;
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return 0;
  // The output speed counts, since frames are written; B0 or an unlisted code gives 0.
  return BaudOfSpeed(::cfgetospeed(&t));
}

}  // namespace dv
