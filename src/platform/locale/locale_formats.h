// The regional date and time formats of a Qt locale (the system's in production), in the
// pattern form the core writes dates and times with.
#pragma once

#include <QLocale>

#include "core/common/regional_formats.h"

namespace darvent {

// Russian: exactly "dd.MM.yyyy" and "H:mm:ss". The C locale (no region chosen) too: the
// station's operators read Russian, and C's dates ("14 Dec 2026") are nobody's choice.
// Other locales: their short date and their long time without the time zone, with seconds.
RegionalFormats regionalFormatsOf(const QLocale& locale);

// The name of the locale that dates and times follow in this process, as the C library and
// Qt's system locale resolve it: LC_ALL, else LC_TIME, else LANG; "C" when none is set.
QString timeLocaleName();

// The formats of the system's time locale (timeLocaleName()); C, POSIX, C.UTF-8 and names
// Qt does not know give the Russian ones.
RegionalFormats systemRegionalFormats();

} // namespace darvent
