// <asm/termbits.h> declares its own struct termios and clashes with <termios.h>; this file
// must never include the latter (directly or through another header).
#include "platform/serial/tty_line.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace darvent::tty_line {

namespace {

int lastError(int result) { return result == 0 ? 0 : (errno != 0 ? errno : EIO); }

int getSettings(int fd, termios2& settings) { return lastError(::ioctl(fd, TCGETS2, &settings)); }

int putSettings(int fd, const termios2& settings) { return lastError(::ioctl(fd, TCSETS2, &settings)); }

} // namespace

int makeRaw8N1(int fd)
{
    termios2 settings{};
    if (const int error = getSettings(fd, settings))
        return error;
    settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                               IXOFF | IXANY | INPCK);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL: an RS-485 converter has no carrier line, so opening and reading must not wait
    // for one.
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    // The descriptors are non-blocking, so reads never wait either way. VMIN 1 makes an empty
    // line read as "try again", which leaves a read of zero bytes to mean the device hung up.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return putSettings(fd, settings);
}

int setRate(int fd, std::uint32_t baud)
{
    if (baud == 0)
        return EINVAL;
    termios2 settings{};
    if (const int error = getSettings(fd, settings))
        return error;
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = baud;
    settings.c_ospeed = baud;
    return putSettings(fd, settings);
}

int readRate(int fd, std::uint32_t& baud)
{
    termios2 settings{};
    if (const int error = getSettings(fd, settings))
        return error;
    baud = settings.c_ospeed;
    return 0;
}

int setModemLines(int fd, bool rts, bool dtr)
{
    int setBits = (rts ? TIOCM_RTS : 0) | (dtr ? TIOCM_DTR : 0);
    int clearBits = (rts ? 0 : TIOCM_RTS) | (dtr ? 0 : TIOCM_DTR);
    if (setBits != 0) {
        if (const int error = lastError(::ioctl(fd, TIOCMBIS, &setBits)))
            return error;
    }
    if (clearBits != 0)
        return lastError(::ioctl(fd, TIOCMBIC, &clearBits));
    return 0;
}

} // namespace darvent::tty_line
