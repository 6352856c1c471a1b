// The speed of the line a terminal is on, where frames must keep to it: a serial line's own,
// or the speed the user declares for a link the program cannot see.
#pragma once

#include <termios.h>

namespace dv {

// The speed in bits a second a termios speed code stands for, up to 4 Mbaud; 0 for none.
long BaudOfSpeed(speed_t code);

// The speed frames are paced to on the terminal behind fd: `declared` (DOCVIEW_BAUD) where it
// is a positive number of bits a second; else the line's speed where fd is a serial line; else
// 0. A pseudo-terminal or a console reports a speed (38400, unless set) that says nothing of how
// fast the bytes go, and is never paced from it.
long PacedLineSpeed(int fd, const char* declared);

}  // namespace dv
