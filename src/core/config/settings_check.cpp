#include "core/config/settings_check.h"

#include <utility>

#include "core/config/settings_job.h"
#include "core/config/settings_layout.h"
#include "core/config/settings_registry.h"
#include "core/shell/clock.h"
#include "core/shell/dialogs.h"
#include "core/timing/scheduler.h"

namespace darvent {
namespace {

// Only a save asks the time; a load never does.
class NoClock final : public Clock {
public:
    LocalDateTime now() const override { return {}; }
    std::optional<std::int64_t> clockIncrement100ns() const override { return std::nullopt; }
};

// Keeps the load's failure; the missing playlist files are counted where they are asked for.
class FailureDialogs final : public Dialogs {
public:
    std::string failure;

    void inform(const std::string& text, DialogIcon icon) override
    {
        if (icon == DialogIcon::Error && failure.empty())
            failure = text;
    }
    Answer askYesNo(const std::string&, DialogIcon) override { return Answer::No; }
    FailedSaveAnswer askAfterFailedSave(const std::string&, DialogIcon) override
    {
        return FailedSaveAnswer::CloseWithoutSaving;
    }
    std::optional<std::string> chooseOpenFile(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
};

// Every key of the layout bound by its kind, so the load converts each one as the station's
// own bindings have it convert; a value that converts is dropped. The re-creation time is
// left unbound: the journal frame's edit rules turn both texts into numbers in range before
// the station joins them, so that step never stops the station's load.
void bindEveryKey(SettingsRegistry& registry)
{
    for (const SettingKey& k : settingKeys()) {
        if (k.rule == DefaultRule::NotRead || k.key == "Count")
            continue;
        switch (k.kind) {
        case SettingKind::Number:
            registry.bindNumber(
                k.key, [] { return 0; }, [](int) {});
            break;
        case SettingKind::Flag:
            registry.bindFlag(
                k.key, [] { return false; }, [](bool) {});
            break;
        case SettingKind::Text:
            registry.bindText(
                k.key, [] { return std::string(); }, [](const std::string&) {});
            break;
        }
    }
    registry.bindPlaylist(
        PlaylistBinding{[] { return std::vector<std::string>(); }, [] {}, [](const std::string&, bool) {}, [] {}});
}

} // namespace

SettingsFileVerdict verifySettingsFile(IniStorage& storage, const std::string& path,
                                       std::function<bool(const std::string&)> fileExists)
{
    SettingsFileVerdict verdict;
    if (!storage.exists(path))
        return verdict;
    const IniRead read = storage.readFile(path);
    if (!read.bytes) {
        verdict.outcome = SettingsFileVerdict::Outcome::Unreadable;
        verdict.failure = read.failure;
        return verdict;
    }
    {
        DecodedIni decoded = decodeIni(*read.bytes);
        verdict.encoding = decoded.encoding;
        verdict.lossyPlaces = std::move(decoded.lossyPlaces);
    }
    ManualScheduler scheduler;
    FailureDialogs dialogs;
    NoClock clock;
    SettingsRegistry registry;
    bindEveryKey(registry);
    SettingsJob job(SettingsJobEnvironment{scheduler, dialogs, storage, clock, RegionalFormats::russian(),
                                           [&](const std::string& file) {
                                               const bool there = fileExists && fileExists(file);
                                               if (!there)
                                                   verdict.missingFiles.push_back(file);
                                               return there;
                                           }},
                    registry);
    job.setPaced(false);
    bool ok = false;
    job.start(SettingsJob::Kind::Load, path, [&ok](bool loaded) { ok = loaded; });
    verdict.outcome = ok ? SettingsFileVerdict::Outcome::Loads : SettingsFileVerdict::Outcome::Fails;
    verdict.failure = std::move(dialogs.failure);
    return verdict;
}

} // namespace darvent
