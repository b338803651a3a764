// Line settings of a serial device (raw framing, any rate, modem lines) through
// the kernel's termios2 interface, kept apart so that no other file meets <asm/termbits.h>.
#pragma once

#include <cstdint>

namespace darvent::tty_line {

// Every call returns 0 or the errno value of the ioctl that failed.

// Raw bytes, 8 data bits, no parity, 1 stop bit, receiver on, modem control lines ignored,
// no flow control; reads return at once with whatever has arrived.
int makeRaw8N1(int fd);
// Any integral rate, not only the standard ones (BOTHER).
int setRate(int fd, std::uint32_t baud);
// The output rate the device reports after its own rounding.
int readRate(int fd, std::uint32_t& baud);

// Sets or clears RTS and DTR; a device without modem lines (a pseudo-terminal) refuses.
int setModemLines(int fd, bool rts, bool dtr);

} // namespace darvent::tty_line
