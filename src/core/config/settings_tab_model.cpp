/*
 * Tracks which settings file is current and hands its loads and saves to a shared settings job.
 * The button handlers and the first activation start a job without waiting for it, while saveNow
 * and onClose run it to its end before they return. A snapshot of the tab's values is the baseline
 * that each housekeeping tick compares with to choose the header image; activation, the first load
 * and a successful button save renew it.
 */
#include "core/config/settings_tab_model.h"

#include "core/config/ini_document.h"
#include "core/config/moment_text.h"
#include "core/config/settings_file.h"
#include "core/config/settings_layout.h"

namespace darvent {
namespace {

constexpr const char* kLabelHead = "Имя файла настройки: ";

} // namespace

SettingsTabModel::SettingsTabModel(SettingsTabModelEnvironment env) : m_env(std::move(env)) {}

std::string SettingsTabModel::configPath(const std::string& dir) const
{
    // An empty folder gives the bare relative name, since "" + "/Config.ini" would point at the
    // root.
    return dir.empty() ? std::string("Config.ini") : dir + "/Config.ini";
}

std::string SettingsTabModel::writtenAt(const LocalDateTime& date, const LocalDateTime& time) const
{
    return "   [ дата-время создания: " + m_env.formats.date(date) + " - " + m_env.formats.time(time) + " ]";
}

// The moment stored in the file; what is absent or unreadable shows as the zero moment.
std::string SettingsTabModel::writtenAt(const std::string& path) const
{
    const auto bytes = m_env.storage.read(path);
    const IniDocument doc = bytes ? IniDocument::parse(*bytes) : IniDocument{};
    LocalDateTime date{}, time{};
    // Date and time fall back separately, so an unreadable date still leaves a good time in the
    // label.
    if (const auto d = doc.value(sections::kDate, "Write date"))
        date = parseRegionalDate(m_env.formats, *d).value_or(LocalDateTime{});
    if (const auto t = doc.value(sections::kTime, "Write time"))
        time = parseRegionalTime(m_env.formats, *t).value_or(LocalDateTime{});
    return writtenAt(date, time);
}

void SettingsTabModel::onWindowCreated()
{
    // Set even when no file is found, so that a save at closing has a path to write to.
    m_current = configPath(m_env.programDir);
    if (m_env.storage.exists(configPath(m_env.workDir)))
        settingsFileNameText.set(kLabelHead + displayName(m_current) + writtenAt(m_current));
    else
        settingsFileNameText.set(kNoSettingsFileLabel);
}

void SettingsTabModel::onFirstActivation()
{
    if (m_firstActivationDone)
        return;
    // Start-up is complete whatever the load does: a failing file is not tried again at
    // later activations.
    m_firstActivationDone = true;
    if (m_env.storage.exists(configPath(m_env.workDir))) {
        // The snapshot compares against what the load leaves, as after a load that ran
        // inside the activation.
        m_env.job.start(SettingsJob::Kind::Load, m_current, [this](bool) { takeSnapshot(); });
        return;
    }
    applyDefaults();
    m_env.dialogs.inform(kConfigNotFoundText, DialogIcon::None);
}

void SettingsTabModel::onActivated()
{
    takeSnapshot();
    tabImage.set(tab_images::kNone);
}

void SettingsTabModel::takeSnapshot()
{
    if (m_env.snapshot)
        m_snapshot = m_env.snapshot();
}

void SettingsTabModel::onHousekeepingTick()
{
    if (!m_env.snapshot)
        return;
    // Compared by value, so undoing a change clears the mark: delay 2 to 5 shows kChanged, back to
    // 2 shows kNone.
    tabImage.set(m_env.snapshot() == m_snapshot ? tab_images::kNone : tab_images::kChanged);
}

void SettingsTabModel::loadPressed()
{
    if (m_env.job.busy())
        return;
    loadButtonFace.set(kButtonDown);
    const auto chosen = m_env.dialogs.chooseOpenFile(kSettingsLoadTitle, kSettingsDialogFilter);
    loadButtonFace.set(kButtonUp);
    // The job is asked again because another one may have started while the dialog was open. A
    // cancelled dialog leaves the current file and its label as they were.
    if (!chosen || m_env.job.busy())
        return;
    settingsFileNameText.set(kLabelHead + displayName(*chosen));
    m_current = *chosen;
    settingsFileNameText.set(settingsFileNameText.get() + writtenAt(m_current));
    // No callback here: the snapshot stays, so loaded values that differ from it show as changed
    // until the next activation or successful button save.
    m_env.job.start(SettingsJob::Kind::Load, m_current);
}

void SettingsTabModel::savePressed()
{
    if (m_env.job.busy())
        return;
    saveButtonFace.set(kButtonDown);
    const auto chosen =
        m_env.dialogs.chooseSaveFile(kSettingsSaveTitle, kSettingsDialogFilter, kSettingsDefaultSuffix);
    saveButtonFace.set(kButtonUp);
    if (!chosen || m_env.job.busy())
        return;
    m_current = *chosen;
    // One clock reading serves both parts, so date and time cannot fall on different sides of
    // midnight.
    const LocalDateTime now = m_env.clock.now();
    settingsFileNameText.set(kLabelHead + displayName(m_current) + writtenAt(now, now));
    // A failed save keeps the old snapshot, so unsaved changes stay marked.
    m_env.job.start(SettingsJob::Kind::Save, m_current, [this](bool ok) {
        if (ok)
            takeSnapshot();
    });
}

void SettingsTabModel::fileButtonReleased()
{
    if (m_env.buttonReleased)
        m_env.buttonReleased();
}

std::optional<std::string> SettingsTabModel::saveNow()
{
    m_env.job.finishNow();
    bool saved = false;
    // The callback holds a reference to the local flag, so the job must end inside this function;
    // the finishNow after it sees to that.
    if (!m_env.job.start(
            SettingsJob::Kind::Save, m_current, [&saved](bool ok) { saved = ok; }, SettingsJob::Failures::Returned))
        return unableToWriteMessage(m_current, "идёт другая операция с настройками");
    m_env.job.finishNow();
    if (saved)
        return std::nullopt;
    return m_env.job.failure();
}

bool SettingsTabModel::onClose()
{
    // A job still running ends first, so the question never starts a second one.
    m_env.job.finishNow();
    // Any answer but Yes lets the window close without saving.
    if (m_env.dialogs.askYesNo(kSaveSettingsQuestion, DialogIcon::None) != Answer::Yes)
        return true;
    // The window goes right after: the save runs to its end now.
    return saveBeforeClosing(m_env.dialogs, [this] { return saveNow(); });
}

} // namespace darvent
