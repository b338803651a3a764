// The regional date and time formats of a Qt locale (the system's in production), in the
// pattern form the core writes dates and times with.
#pragma once

#include <QLocale>

#include "core/common/regional_formats.h"

namespace darvent {

// Russian: exactly "dd.MM.yyyy" and "H:mm:ss". Other locales: their short date and their
// long time without the time zone, with seconds.
RegionalFormats regionalFormatsOf(const QLocale& locale);

} // namespace darvent
