#include "core/journal/journal_settings.h"

#include <algorithm>

#include "core/journal/event_journal.h"

namespace darvent {

namespace {

bool allDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

JournalSettings::JournalSettings(Journal& journal, std::function<void()> startRelease)
    : m_journal(journal), m_startRelease(std::move(startRelease))
{
    m_journal.setRetentionDays(m_view.retentionDaysPosition.get());
}

void JournalSettings::setRetentionDays(int position)
{
    position = std::clamp(position, EventJournal::kMinRetentionDays, EventJournal::kMaxRetentionDays);
    m_view.retentionDaysPosition.set(position);
    m_view.retentionCaption.set(journal_texts::kRetentionCaption + std::to_string(position));
    m_journal.setRetentionDays(position);
}

bool JournalSettings::acceptsKey(char32_t key) { return (key >= U'0' && key <= U'9') || key == 8; }

void JournalSettings::setHourText(const std::string& text) { textChanged(m_hour, text); }

void JournalSettings::setMinuteText(const std::string& text) { textChanged(m_minute, text); }

void JournalSettings::textChanged(Edit& edit, const std::string& text)
{
    edit.text.set(text);
    // Each correction is itself a text change and goes through these rules again. An
    // emptied edit always becomes "00", even before anything was accepted, so the
    // re-creation time always has two numbers to read.
    if (text.empty()) {
        textChanged(edit, "00");
        return;
    }
    if (text == edit.accepted)
        return;
    // Pasted text escapes the key filter; what is not a number is refused like a bad one.
    if (text.size() > 2 || !allDigits(text) || std::stoi(text) > edit.maximum) {
        textChanged(edit, edit.accepted);
        return;
    }
    edit.accepted = text;
}

void JournalSettings::hourFocusLost() { focusLost(m_hour); }

void JournalSettings::minuteFocusLost() { focusLost(m_minute); }

void JournalSettings::focusLost(Edit& edit)
{
    const std::string& text = edit.text.get();
    if (allDigits(text) && !text.empty() && std::stoi(text) == 0)
        textChanged(edit, "00");
    if (edit.text.get().size() == 1)
        textChanged(edit, "0" + edit.text.get());
}

void JournalSettings::enterPressed()
{
    m_view.enterButtonFace.set(colors::kEnterButtonPressed);
    applyRecreationTime();
}

void JournalSettings::enterReleased() { m_startRelease(); }

void JournalSettings::restoreButtonColour() { m_view.enterButtonFace.set(colors::kEnterButton); }

void JournalSettings::applyRecreationTime()
{
    const std::string& hour = m_view.hourText.get();
    const std::string& minute = m_view.minuteText.get();
    // The validation keeps both texts numbers in range; anything else leaves the time as it was.
    if (hour.empty() || minute.empty() || hour.size() > 2 || minute.size() > 2 || !allDigits(hour) ||
        !allDigits(minute))
        return;
    const int h = std::stoi(hour);
    const int m = std::stoi(minute);
    if (h > 23 || m > 59)
        return;
    m_journal.setRecreationTime(RecreationTime{h, m});
}

} // namespace darvent
