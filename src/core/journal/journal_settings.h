// The journal frame of the settings tab: the retention track bar with its caption, the two
// edits of the daily re-creation time with their key filter and validation, and "Ввод".
#pragma once

#include <functional>
#include <string>

#include "core/common/property.h"
#include "core/common/rgb.h"

namespace darvent {

class Journal;

namespace journal_texts {
inline constexpr const char* kRetentionCaption = "Время хранения записей журнала, в днях = ";
inline constexpr const char* kRecreationCaption = "Время пересоздания журнала:";
inline constexpr const char* kHourUnit = "ч";
inline constexpr const char* kMinuteUnit = "м";
inline constexpr const char* kEnter = "Ввод";
} // namespace journal_texts

namespace colors {
inline constexpr Rgb kEnterButton{29, 41, 56};
inline constexpr Rgb kEnterButtonPressed{69, 98, 133};
} // namespace colors

struct JournalSettingsView {
    Property<int> retentionDaysPosition{30};
    Property<std::string> retentionCaption{std::string(journal_texts::kRetentionCaption) + "30"};
    Property<std::string> hourText{std::string("00")};
    Property<std::string> minuteText{std::string("00")};
    Property<Rgb> enterButtonFace{colors::kEnterButton};
};

// What the operator does in the frame, as the settings tab forwards it.
class JournalFrameControls {
public:
    virtual ~JournalFrameControls() = default;
    // SetTimeDeleteLogs moved.
    virtual void setRetentionDays(int position) = 0;
    // The text of Edit_time_ch / Edit_time_min changed (typed or pasted).
    virtual void setHourText(const std::string& text) = 0;
    virtual void setMinuteText(const std::string& text) = 0;
    // The keyboard focus left the edit.
    virtual void hourFocusLost() = 0;
    virtual void minuteFocusLost() = 0;
    // Panel783 "Ввод": mouse button down and up.
    virtual void enterPressed() = 0;
    virtual void enterReleased() = 0;
};

class JournalSettings final : public JournalFrameControls {
public:
    // startRelease starts the button release timer (Timer_clear_color_bt), whose owner calls
    // restoreButtonColour() at its tick among the other buttons' restores.
    JournalSettings(Journal& journal, std::function<void()> startRelease);
    JournalSettings(const JournalSettings&) = delete;
    JournalSettings& operator=(const JournalSettings&) = delete;

    JournalSettingsView& view() { return m_view; }
    const JournalSettingsView& view() const { return m_view; }

    // SetTimeDeleteLogs moved (by the operator or the settings load): caption and the
    // days of the next clean-up; nothing is deleted now.
    void setRetentionDays(int position) override;

    // The key filter of both edits: digits and backspace only.
    static bool acceptsKey(char32_t key);
    // The edit's text changed, typed or set by the program (the settings load included).
    void setHourText(const std::string& text) override;
    void setMinuteText(const std::string& text) override;
    // The keyboard focus left the edit.
    void hourFocusLost() override;
    void minuteFocusLost() override;

    // Panel783 "Ввод".
    void enterPressed() override;
    void enterReleased() override;
    void restoreButtonColour();
    // What "Ввод" and the settings load do: the re-creation time from the two texts.
    void applyRecreationTime();

private:
    struct Edit {
        Property<std::string>& text;
        std::string accepted; // last text the validation accepted
        int maximum;
    };
    void textChanged(Edit& edit, const std::string& text);
    void focusLost(Edit& edit);

    Journal& m_journal;
    std::function<void()> m_startRelease;
    JournalSettingsView m_view;
    Edit m_hour{m_view.hourText, {}, 23};
    Edit m_minute{m_view.minuteText, {}, 59};
};

} // namespace darvent
