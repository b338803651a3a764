#include "platform/locale/locale_formats.h"

namespace darvent {

namespace {

// Whether the pattern shows seconds outside its quoted text.
bool showsSeconds(const std::string& pattern)
{
    bool quoted = false;
    for (char c : pattern) {
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && c == 's')
            return true;
    }
    return false;
}

} // namespace

RegionalFormats regionalFormatsOf(const QLocale& locale)
{
    if (locale.language() == QLocale::Russian)
        return RegionalFormats::russian();
    RegionalFormats formats;
    formats.shortDate = locale.dateFormat(QLocale::ShortFormat).toStdString();
    formats.longTime = withoutTimeZone(locale.timeFormat(QLocale::LongFormat).toStdString());
    // Journal names and the re-creation check need the second.
    if (!showsSeconds(formats.longTime))
        formats.longTime = "HH:mm:ss";
    for (int i = 0; i < 12; ++i) {
        formats.monthNames[static_cast<std::size_t>(i)] = locale.monthName(i + 1, QLocale::LongFormat).toStdString();
        formats.monthShortNames[static_cast<std::size_t>(i)] =
            locale.monthName(i + 1, QLocale::ShortFormat).toStdString();
    }
    for (int i = 0; i < 7; ++i) {
        formats.dayNames[static_cast<std::size_t>(i)] = locale.dayName(i + 1, QLocale::LongFormat).toStdString();
        formats.dayShortNames[static_cast<std::size_t>(i)] = locale.dayName(i + 1, QLocale::ShortFormat).toStdString();
    }
    formats.amText = locale.amText().toStdString();
    formats.pmText = locale.pmText().toStdString();
    return formats;
}

} // namespace darvent
