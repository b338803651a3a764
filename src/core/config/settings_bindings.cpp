/*
 * Connects setting keys to the station's models by handing the registry pairs of lambdas, a getter
 * that reads the current value and a setter that applies a loaded one. Many setters go through the
 * owning model instead of writing the field, so that a loaded value has the model's effects. Steps
 * that depend on several values are registered as hooks. The lambdas hold references to the models
 * and their views, so these must outlive any use of the bindings. Loop numbers are captured by
 * value, because the loop variables are gone when the lambdas run.
 */
#include "core/config/settings_bindings.h"

#include <algorithm>

#include "core/audio/message_player.h"
#include "core/journal/journal_settings.h"
#include "core/protocol/command_image.h"
#include "core/link/link_view.h"
#include "core/modbus/modbus_link.h"
#include "core/scenario/scenarios.h"
#include "core/shell/shell_view.h"
#include "core/state/system_state.h"

namespace darvent {
namespace {

Source scenarioSource(AlertSource source)
{
    switch (source) {
    case AlertSource::DK:
        return Source::DK;
    case AlertSource::KC:
        return Source::KC;
    case AlertSource::MB:
        return Source::MB;
    }
    // Reached only by a value outside the three enumerators; the switch has no default.
    return Source::DK;
}

// A selector set by the load: an index outside its items leaves no entry selected.
int withinItems(int index, int items) { return index >= 0 && index < items ? index : -1; }

constexpr int kRepeatItems = 5;  // "1" ... "5"
constexpr int kAddressItems = 9; // "Адрес KC-5120 = 1" ... "= 9"
constexpr int kPriorityItems = 6;

} // namespace

void bindJournalSettings(SettingsRegistry& r, JournalSettings& journal)
{
    auto& view = journal.view();
    r.bindNumber(
        "SetTimeDelLogs", [&view] { return view.setTimeDeleteLogs.get(); },
        [&journal](int v) { journal.setRetentionDays(v); });
    r.bindText(
        "SetTimeReCreateLogs_ch", [&view] { return view.hourText.get(); },
        [&journal](const std::string& v) { journal.setHourText(v); });
    r.bindText(
        "SetTimeReCreateLogs_min", [&view] { return view.minuteText.get(); },
        [&journal](const std::string& v) { journal.setMinuteText(v); });
    // Joins the two texts with a colon, so "9" and "05" give "9:05", a form parseTime accepts. The
    // setter ignores the time it is given and only asks the journal to apply its re-creation time.
    r.bindReCreateTime([&view] { return view.hourText.get() + ":" + view.minuteText.get(); },
                       [&journal](const TimeOfDay&) { journal.applyRecreationTime(); });
}

void bindSystemState(SettingsRegistry& r, SystemState& state)
{
    DevicePanels& panels = state.panels();
    for (int n = 1; n <= keys::kDevicesZB; ++n) {
        DevicePanel& p = panels.block(n);
        // The name is written straight to the panel, but the check box goes through state with a
        // device id, so setting the panel's field directly would bypass setMonitored.
        r.bindText(
            keys::nameZB(n), [&p] { return p.name.get(); }, [&p](const std::string& v) { p.name.set(v); });
        r.bindFlag(
            keys::controlZB(n), [&p] { return p.monitored.get(); },
            [&state, n](bool v) { state.setMonitored(blockDevice(n), v); });
    }
    for (int m = 1; m <= keys::kDevicesVL; ++m) {
        DevicePanel& p = panels.console(m);
        r.bindText(
            keys::nameVL(m), [&p] { return p.name.get(); }, [&p](const std::string& v) { p.name.set(v); });
        r.bindFlag(
            keys::controlVL(m), [&p] { return p.monitored.get(); },
            [&state, m](bool v) { state.setMonitored(consoleDevice(m), v); });
    }
    r.bindHook(LoadHook::ConsoleBroadcast, [&state] { state.console().refreshBroadcast(); });
    r.bindBlockRefresh([&state](int b) { state.console().refreshBlock(b); });
    // Stored as the window's opacity: 255 - position.
    BlockStatus& block = state.blockStatus();
    r.bindNumber(
        "TransparentForm2", [&block] { return 255 - block.view().transparentForm2.get(); },
        [&state](int opacity) {
            // The subtraction is done in long long because 255 minus a large negative int would
            // overflow. Opacity 155 gives position 100; 0 gives 255, clamped to 100; 300 gives
            // -45, clamped to 0.
            const long long position = 255LL - opacity;
            state.setTransparency(static_cast<int>(std::clamp<long long>(position, 0, 100)));
        });
}

void bindPlayer(SettingsRegistry& r, MessagePlayer& player)
{
    PlayerView& view = player.view();
    r.bindNumber(
        "trackbar1.position", [&view] { return view.volume.get(); }, [&player](int v) { player.setVolumePosition(v); });
    // Remembering the volume is a load step of its own, separate from the setter that moves the
    // position.
    r.bindHook(LoadHook::SavedVolume, [&player] { player.rememberVolume(); });
    r.bindNumber(
        "SetPauseMessage", [&view] { return view.setPauseMessage.get(); },
        [&player](int v) { player.setPauseMessagePosition(v); });
    r.bindNumber(
        "SetDelayPlay", [&view] { return view.setDelayPlay.get(); },
        [&player](int v) { player.setDelayPlayPosition(v); });
    // The callbacks are matched by position: read the paths, clear, append one path, select the
    // first. Clearing and selecting have the same signature, so swapping them would still compile.
    r.bindPlaylist(PlaylistBinding{
        [&player] { return player.playlistPaths(); },
        [&player] { player.clearPlaylist(); },
        [&player](const std::string& path) { player.appendPlaylistEntry(path); },
        [&player] { player.selectFirstEntry(); },
    });
}

void bindModbus(SettingsRegistry& r, ModbusLink& modbus)
{
    RelayNumberFields& relays = modbus.relays();
    for (int g = 1; g <= keys::kRelays; ++g) {
        // Groups count from 1 in the key and in load, while the text array counts from 0. The at
        // call throws if kRelays exceeds the array.
        auto& text = relays.text.at(static_cast<std::size_t>(g - 1));
        r.bindText(
            keys::relay(g), [&text] { return text.get(); }, [&relays, g](const std::string& v) { relays.load(g, v); });
    }
    ModbusSettings& settings = modbus.settings();
    r.bindText(
        "ScriptEdit_adr_ModBus", [&settings] { return settings.addressText.get(); },
        [&settings](const std::string& v) { settings.changeAddress(v); });
    r.bindNumber(
        "ScriptSetBaudeRate", [&settings] { return settings.setBaudeRate.get(); },
        [&settings](int v) {
            // An index outside the baud items is passed on as -1, so loadBaudRate has to accept
            // that value as well as real indexes.
            settings.loadBaudRate(withinItems(v, static_cast<int>(modbus_texts::kBaudItems.size())));
        });
}

void bindScenarios(SettingsRegistry& r, Scenarios& scenarios, ModbusLink* modbus)
{
    ScenarioTables& tables = scenarios.tables();
    ScenarioView& view = scenarios.view();
    r.bindNumber(
        "ScriptSourceOpov", [&view] { return view.sourceOpovIndex.get(); },
        [&view](int v) { view.sourceOpovIndex.set(withinItems(v, static_cast<int>(kSourceOpovItems.size()))); });
    r.bindNumber(
        "ScriptSetPriorityScenaryi", [&view] { return view.priorityIndex.get(); },
        [&view](int v) { view.priorityIndex.set(withinItems(v, kPriorityItems)); });
    ScenarioEngine& engine = scenarios.engine();
    // Priority is applied only when an entry is selected; an index refused by the setter above is
    // -1 and skips the call.
    r.bindHook(LoadHook::PriorityChosen, [&engine, &view] {
        if (view.priorityIndex.get() >= 0)
            engine.applyPriority();
    });
    // Unlike the priority hook, this one passes both indexes on even when they are -1.
    r.bindHook(LoadHook::PagingConsole,
               [&engine, &view] { engine.applyLoadedSelection(view.sourceOpovIndex.get(), view.priorityIndex.get()); });

    for (AlertSource src : kAlertSources) {
        ScenarioTable& table = tables.table(scenarioSource(src));
        // The number of groups depends on the source, so the keys must be built from groupCount
        // and not from one shared constant.
        for (int g = 1; g <= groupCount(src); ++g) {
            ScenarioGroupControls& group = table.group(g);
            // For MB the order is the group's own flag, then the table's click handling, then the
            // relay field. The other sources stop after the flag. The modbus pointer may be null,
            // and then only the relay step is skipped.
            r.bindFlag(
                keys::inGroup(src, g), [&group] { return group.enabled.get(); },
                [&group, &tables, modbus, src, g](bool v) {
                    group.enabled.set(v);
                    if (src != AlertSource::MB)
                        return;
                    tables.modbusGroupClicked(g);
                    if (modbus)
                        modbus->relays().setActivated(g, v);
                });
            for (int s = 1; s <= keys::kSteps; ++s) {
                ScenarioStepControls& step = group.step(s);
                r.bindFlag(
                    keys::step(src, g, s), [&step] { return step.armed.get(); },
                    [&step](bool v) { step.armed.set(v); });
                // The message count is read when a value is loaded, not when the key is bound. It
                // must be up to date by then: with a count of 0, every index becomes -1.
                r.bindNumber(
                    keys::message(src, g, s), [&step] { return step.message.get(); },
                    [&step, &tables](int v) { step.message.set(withinItems(v, tables.messageCount.get())); });
                // The stored value is an index, not the number of repeats: 4 selects "5", and 5 is
                // out of range and becomes -1.
                r.bindNumber(
                    keys::repeats(src, g, s), [&step] { return step.repeatIndex.get(); },
                    [&step](int v) { step.repeatIndex.set(withinItems(v, kRepeatItems)); });
                for (int o = 1; o <= keys::kAlertGroups; ++o) {
                    auto& out = step.alertGroups.at(static_cast<std::size_t>(o - 1));
                    r.bindFlag(
                        keys::outGroup(src, g, s, o), [&out] { return out.get(); }, [&out](bool v) { out.set(v); });
                }
            }
        }
    }
}

void bindCommandImage(SettingsRegistry& r, CommandImage& image, LinkView& link)
{
    for (int i = CommandImage::kFirst; i <= CommandImage::kLast; ++i) {
        // Reading widens the byte to an int from 0 to 255. Writing wraps instead of refusing: 300
        // becomes 44 and -1 becomes 255.
        r.bindNumber(
            keys::driveZB(i), [&image, i] { return static_cast<int>(image.value(i)); },
            // The low 8 bits; the sent copy stays, so the exchange cycle sends what differs.
            [&image, i](int v) { image.write(i, static_cast<std::uint8_t>(v & 0xFF)); });
    }
    // Settles which side holds the address, so the image entries must be loaded first. A zero
    // entry takes the selector's index plus 1, so index 0 writes 1. Any other entry moves the
    // selector: 3 selects index 2, while 10 is past the nine items and leaves nothing selected.
    r.bindHook(LoadHook::ControllerAddress, [&image, &link] {
        const int entry = image.value(image_index::kControllerAddress);
        if (entry == 0)
            image.write(image_index::kControllerAddress, static_cast<std::uint8_t>(link.setAddressKC5120.get() + 1));
        else
            link.setAddressKC5120.set(withinItems(entry - 1, kAddressItems));
    });
}

void bindMainWindow(SettingsRegistry& r, ShellView& shell)
{
    r.bindText("Form caption", [&shell] { return shell.caption.get(); });
    // No setter is given, so a loaded value changes nothing here, and the getter reports 255
    // whatever the file held.
    r.bindNumber("TransparentForm1", [] { return 255; });
}

} // namespace darvent
