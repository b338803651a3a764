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
    if (locale.language() == QLocale::Russian || locale.language() == QLocale::C)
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

QString timeLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("C");
}

RegionalFormats systemRegionalFormats()
{
    // Not QLocale::system() as it is: its language follows LC_MESSAGES while its dates and
    // times follow LC_TIME, so "LANG=C.UTF-8 LC_TIME=de_DE.UTF-8" would read as no region
    // chosen. A locale of the time category's own name has the system's dates and times.
    return regionalFormatsOf(QLocale(timeLocaleName()));
}

} // namespace darvent
