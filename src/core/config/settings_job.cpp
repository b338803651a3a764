/*
 * Loads the settings file into the station, or saves the station's values into it, as a queue of
 * small steps with timer pauses between them. start fills the queue with loadPlan or savePlan, and
 * runSteps takes steps off the front until one asks for a pause, one fails or none is left. The
 * key steps share m_doc, the parsed file, and reach the station through the registry's bindings. A
 * save reads the old file first, changes m_doc in memory and replaces the file in its last step.
 * finish closes both kinds and tells the caller.
 */
#include "core/config/settings_job.h"

#include <algorithm>

#include "core/config/ini_encoding.h"
#include "core/timing/timer_table.h"

namespace darvent {
namespace {

// The name must be in the layout: the pointer the search gives is used at once, with no case for a
// key that is not found.
const SettingKey& settingKey(const std::string& key) { return *findSettingKey(key); }

// Gauge after the pair (g, s) of the first eight scenario groups in the alert-group section:
// two per pair from 36, a jump to 58 at (3,3), 99 after (8,4).
int outGroupGauge(int pair)
{
    // Pairs count from 1: pair 1 gives 36 and pair 10 gives 54; after the jump, pair 12 gives 60
    // and pair 31 gives 98, so the gauge never steps back.
    if (pair <= 10)
        return 36 + 2 * (pair - 1);
    if (pair == 11)
        return 58;
    if (pair == 32)
        return 99;
    return 60 + 2 * (pair - 12);
}

// Gauge after block b of the console refresh: 1 ... 28, then 30, 32 ... 100.
int refreshGauge(int block) { return block <= 28 ? block : 30 + 2 * (block - 29); }

// The highest k of the file keys "file" + k the playlist section holds; 0 when none.
int lastPlaylistKey(const IniDocument& doc)
{
    // Gaps do not matter: file1, file2 and file7 give 7. A name whose fifth character is not a
    // digit is passed over before parsing, so "file" and "file-3" do not count.
    int last = 0;
    for (const auto& name : doc.keyNames(sections::kPlayList)) {
        if (name.size() <= 4 || name[4] < '0' || name[4] > '9')
            continue;
        // Only the ASCII capitals are folded, by adding 32, so FILE3 and File3 count like file3
        // whatever the locale.
        std::string head = name.substr(0, 4);
        for (char& c : head)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (head != "file")
            continue;
        if (const auto k = parseInteger(std::string_view(name).substr(4)); k && *k > last)
            last = *k;
    }
    return last;
}

} // namespace

// Cuts after the last separator of either kind: "data\a/b.ini" gives "b.ini". A path without one
// comes back whole, and a path that ends in one gives an empty text.
std::string displayName(const std::string& path)
{
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string unableToWriteMessage(const std::string& path, const std::string& reason)
{
    return "Не удалось сохранить настройки в файл " + path + ": " + reason + ".";
}

// The closing sentence of this text holds because start gives an unreadable file a plan that loads
// no key.
std::string unreadableFileMessage(const std::string& path, const std::string& reason)
{
    return "Не удалось прочитать файл настроек " + path + ": " + reason + ".\n\nНастройки станции не изменились.";
}

std::string missingFileMessage(const std::string& path) { return "Файл \"" + displayName(path) + "\" отсутствует!"; }

// The explanation goes between the error and the place; when it is empty its paragraph is left
// out, blank line included.
std::string loadFailureMessage(const std::string& error, const std::string& path, const std::string& section,
                               const std::string& key, const std::string& explanation)
{
    std::string text = error + "\n\n";
    if (!explanation.empty())
        text += explanation + "\n\n";
    return text + "Файл: " + path + "\nСекция [" + section + "], ключ " + key;
}

std::string keptCopyMessage(const std::string& path, const std::string& copy)
{
    return "Настройки из файла " + displayName(path) +
           " были загружены не полностью. Прежнее содержимое файла сохранено в " + displayName(copy) + ".";
}

std::string utf8SavedMessage(const std::string& path, const std::string& copy, const std::vector<std::string>& lossy)
{
    std::string text = "Файл " + displayName(path) +
                       " был записан в кодировке UTF-8; станция сохранила его в Windows-1251, как сохраняет "
                       "всегда. Прежнее содержимое файла сохранено в " +
                       displayName(copy) + ".";
    if (lossy.empty())
        return text;
    // A file full of such characters would make a box taller than the screen.
    constexpr std::size_t kNamed = 10;
    // With 12 lossy places the first 10 are listed and the text ends with "и ещё 2".
    std::string places;
    for (std::size_t i = 0; i < lossy.size() && i < kNamed; ++i)
        places += (i == 0 ? "" : ", ") + lossy[i];
    if (lossy.size() > kNamed)
        places += " и ещё " + std::to_string(lossy.size() - kNamed);
    return text + "\n\nСимволы, которых нет в Windows-1251, заменены знаком \"?\": " + places +
           ". Их прежний вид остался в " + displayName(copy) + ".";
}

std::string incompleteLoadCaption(const std::string& place) { return "Настройки загружены не полностью: " + place; }

SettingsJob::SettingsJob(SettingsJobEnvironment env, const SettingsRegistry& registry)
    : m_env(std::move(env)), m_registry(registry)
{}

SettingsJob::~SettingsJob() {}

// Refuses a second job while one runs: it returns false, leaves the running job as it is and never
// calls the `done` it was given.
bool SettingsJob::start(Kind kind, const std::string& path, Done done, Failures failures)
{
    if (m_running)
        return false;
    // Set before a step can run, so a start made from inside a step is refused too.
    m_running = true;
    // The timer is this job's while it runs (a test may hold several jobs, one at a time).
    m_timer = m_env.scheduler.claim(StationTimer::SettingsStep, [this] { tick(); });
    m_kind = kind;
    m_path = path;
    m_done = std::move(done);
    m_failures = failures;
    m_failure.clear();
    m_failurePlace.clear();
    m_notice.clear();
    m_added = 0;
    if (kind == Kind::Load) {
        const IniRead read = m_env.storage.readFile(path);
        m_readFailure = read.failure;
        // Blank means no bytes at all, or only spaces, tabs and line ends. A file that could not
        // be read is not blank; it gets its own plan below.
        m_emptyFile = read.bytes && read.bytes->find_first_not_of(" \t\r\n") == std::string::npos;
        m_doc = read.bytes ? parseFile(*read.bytes) : IniDocument{};
        if (!read.bytes) {
            // Nothing to read: the load stops before it changes anything.
            m_steps.clear();
            m_steps.push_back(show("Загрузка PlayList"));
            m_steps.push_back({[this] {
                                   m_failurePlace = displayName(m_path) + ": файл не прочитан";
                                   fail(unreadableFileMessage(m_path, m_readFailure));
                                   return false;
                               },
                               -1});
        } else {
            m_steps = loadPlan();
        }
    } else {
        // A save reads the file in the first step of its plan, not here; that step also fills
        // m_original.
        m_doc = IniDocument{};
        m_steps = savePlan();
    }
    // With pacing off this runs the job to its end, so `done` may have been called before start
    // returns. The true below says that the job was started, not that it went well.
    runSteps();
    return true;
}

// Runs the load steps of the start keys directly, outside the queue and the timer. It borrows
// m_doc and m_path, which belong to a running job, hence the refusal while one runs. A missing or
// unreadable file changes nothing and says nothing.
void SettingsJob::readStartKeys(const std::string& path)
{
    if (m_running || !m_env.storage.exists(path))
        return;
    const auto bytes = m_env.storage.read(path);
    if (!bytes)
        return;
    m_doc = parseFile(*bytes);
    m_path = path;
    // The result of each step is dropped: a key that cannot be read does not keep the later ones
    // from being loaded.
    for (const auto& key : settingKeys())
        if (key.readAtStart)
            loadKey(key).run();
    m_doc = IniDocument{};
}

// Runs what is left of the job in this call, without pauses. Pacing stays off until runSteps
// returns, so a job that `done` starts from here runs to its end as well; the old setting comes
// back afterwards.
void SettingsJob::finishNow()
{
    if (!m_running)
        return;
    // A tick may be pending from the last pause; the steps it would have run are run below.
    m_timer->stop();
    const bool paced = m_paced;
    m_paced = false;
    m_finishingNow = true;
    runSteps();
    m_finishingNow = false;
    m_paced = paced;
}

// The timer serves as a single shot: it is stopped before the steps go on, and runSteps starts it
// again with the interval of the next pause.
void SettingsJob::tick()
{
    m_timer->stop();
    if (m_running)
        runSteps();
}

// A step without a pause (-1) is followed by the next one in the same turn. A step that returns
// false ends the job at once, and the steps behind it never run.
void SettingsJob::runSteps()
{
    while (!m_steps.empty()) {
        // The step leaves the queue before it runs, because it may put new steps at the front, as
        // the playlist steps do; those then run next, and the step's own closure stays alive
        // meanwhile.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        if (!step.run()) {
            finish(false);
            return;
        }
        // No pause after the last step: there is nothing to wait for, and the job ends in this
        // same turn.
        if (step.pause >= 0 && m_paced && !m_steps.empty()) {
            // A brisk job keeps the pauses only as places where it may give way: it passes
            // kBriskStepsPerTurn - 1 of them, then waits at the next with interval 0 in place of
            // the step's own pause.
            if (m_brisk && ++m_stepsSinceTurn < kBriskStepsPerTurn)
                continue;
            m_stepsSinceTurn = 0;
            m_timer->setInterval(m_brisk ? 0 : step.pause);
            m_timer->start();
            return;
        }
    }
    finish(true);
}

// The one way out of a job, after its last step or after a failed one. A save that failed changes
// neither the list of failed loads nor the incomplete-load caption.
void SettingsJob::finish(bool ok)
{
    // A save that went through leaves a file that holds what the station holds.
    if (m_kind == Kind::Load && !ok) {
        // Remembered by path, so that a later save to this file keeps a copy of it first; a load
        // or save of the same path that goes through takes it off the list.
        m_failedLoads.insert(m_path);
        m_incompleteLoad.set(m_failurePlace.empty() ? displayName(m_path) : m_failurePlace);
    } else if (ok) {
        m_failedLoads.erase(m_path);
        m_incompleteLoad.set(std::string());
    }
    // The job is over and its timer given back before anything is told, so `done` may start the
    // next job at once.
    m_running = false;
    m_timer.release();
    if (m_kind == Kind::Save && ok && !m_notice.empty())
        tell(m_notice, DialogIcon::Information);
    m_notice.clear();
    m_steps.clear();
    // Moved out before the call: a `done` that calls start again sets m_done anew, and must not
    // overwrite the function that is running.
    Done done = std::move(m_done);
    m_done = {};
    if (done)
        done(ok);
}

// Keeps the message and shows it only when the caller asked for that. It does not stop the job;
// the step that calls it has to return false.
void SettingsJob::fail(const std::string& message)
{
    m_failure = message;
    if (m_failures == Failures::Shown)
        tell(message, DialogIcon::Error);
}

// Decoding comes first, so a UTF-8 file and a Windows-1251 file reach the parser in the same
// encoding.
IniDocument SettingsJob::parseFile(const std::string& bytes) const
{
    return IniDocument::parse(decodeIni(bytes).bytes);
}

// Goes from the widest cause to the narrowest and stops at the first that holds: a blank file, no
// section, no key, then a value of the wrong kind. The last case can quote the value because the
// checks before it have shown that it is there.
std::string SettingsJob::explainUnread(const SettingKey& key) const
{
    if (m_emptyFile)
        return "Файл пуст: в нём нет ни одной настройки.";
    if (!m_doc.hasSection(key.section))
        return "В файле нет секции [" + key.section + "].";
    const auto value = m_doc.value(key.section, key.key);
    if (!value)
        return "В секции [" + key.section + "] нет ключа " + key.key + ".";
    if (key.kind == SettingKind::Flag)
        return "Значение \"" + *value + "\" не является логическим (ожидается True, False или число).";
    return "Значение \"" + *value + "\" не является целым числом.";
}

// Gives the failure twice: a short place such as "Config.ini, [section], key" for the caption that
// stays after the job, and the full message with the whole path.
void SettingsJob::failAt(const std::string& error, const std::string& section, const std::string& key,
                         const std::string& explanation)
{
    m_failurePlace = displayName(m_path) + ", [" + section + "], " + key;
    fail(loadFailureMessage(error, m_path, section, key, explanation));
}

void SettingsJob::tell(const std::string& message, DialogIcon icon)
{
    // A job finished at once ends with the window: what it says waits for the operator, who
    // would otherwise never see it.
    if (m_finishingNow)
        m_env.dialogs.informAndWait(message, icon);
    else
        m_env.dialogs.inform(message, icon);
}

// Returns false, with the failure already told, when no copy could be kept; the save must then
// stop, because its last step would replace the only copy of these bytes.
bool SettingsJob::keepCopy(const std::string& bytes, const std::function<std::string(const std::string&)>& message)
{
    // "<name>.bak" beside the file; an older copy with other bytes is never replaced, the
    // next free "<name>.bak.N" takes this one. A copy that already holds these bytes is the
    // copy: it is not written again (it may be read-only), and the box still names it.
    std::string copy = m_path + ".bak";
    bool held = false;
    // n is one ahead of the name being tested: with .bak taken by other bytes, n = 2 makes .bak.2
    // the next candidate. At n = 1000 the taken name is .bak.999 and the search gives up.
    for (int n = 2; m_env.storage.exists(copy); ++n) {
        if (m_env.storage.read(copy) == bytes) {
            held = true;
            break;
        }
        if (n > 999) {
            fail(unableToWriteMessage(copy, "заняты все имена копий до .bak.999"));
            return false;
        }
        copy = m_path + ".bak." + std::to_string(n);
    }
    if (!held) {
        if (const StorageOutcome written = m_env.storage.replace(copy, bytes); !written) {
            fail(unableToWriteMessage(copy, written.failure));
            return false;
        }
    }
    // Said once the save has gone through, so the box never tells of a save that failed.
    m_notice = message(copy);
    return true;
}

// The pause comes after the new value is set, so the gauge can be seen at that value while the job
// waits.
SettingsJob::Step SettingsJob::pacedGauge(int value, int pauseMs)
{
    return {[this, value] {
                m_progress.percent.set(value);
                return true;
            },
            pauseMs};
}

SettingsJob::Step SettingsJob::caption(const char* text)
{
    return {[this, text] {
                m_progress.caption.set(text);
                return true;
            },
            -1};
}

// The gauge goes to 0 and the caption is set before the panel appears, so it never shows the end
// of the last job. The pause of 0 lets a paced job give way once before the work begins.
SettingsJob::Step SettingsJob::show(const char* text)
{
    return {[this, text] {
                m_progress.percent.set(0);
                m_progress.caption.set(text);
                m_progress.visible.set(true);
                return true;
            },
            0};
}

SettingsJob::Step SettingsJob::erase(const char* section)
{
    return {[this, section] {
                m_doc.eraseSection(section);
                return true;
            },
            -1};
}

// The step holds a reference to the key, so the key has to be an entry of the layout table and not
// a temporary. A key with neither a binding that saves nor an old value is not written at all.
SettingsJob::Step SettingsJob::saveKey(const SettingKey& key)
{
    return {[this, &key] {
                if (key.key == keys::driveZB(98)) {
                    // The alert-group mask belongs to a running scenario pass, never to a file.
                    m_doc.write(key.section, key.key, "0");
                } else if (const auto* b = m_registry.binding(key.key); b && b->save) {
                    // The binding is asked when the step runs, not when the plan is made, so a
                    // value changed during a paced save is still taken if its step has not come
                    // yet.
                    m_doc.write(key.section, key.key, b->save());
                } else if (const auto old = m_original.value(key.section, key.key)) {
                    // Nobody holds this value in the station: what the file had stays.
                    m_doc.write(key.section, key.key, *old);
                }
                return true;
            },
            -1};
}

// Only a Number or a Flag can stop the load: a text is handed over as read. A key without a
// binding, or with none for its kind, passes as read, so a station without that part still loads
// the file.
SettingsJob::Step SettingsJob::loadKey(const SettingKey& key)
{
    return {[this, &key] {
                const auto* b = m_registry.binding(key.key);
                if (!b || key.rule == DefaultRule::NotRead)
                    return true;
                // This is the text used when the key is missing. Only the rule Own brings a
                // default from the layout; the others get the common read-error text.
                const std::string fallback = key.rule == DefaultRule::Own ? key.ownDefault : kReadErrorDefault;
                switch (key.kind) {
                case SettingKind::Text:
                    if (b->loadText)
                        b->loadText(readText(m_doc, key.section, key.key, fallback));
                    return true;
                case SettingKind::Number: {
                    if (!b->loadNumber)
                        return true;
                    if (key.rule == DefaultRule::Lenient) {
                        // The default of a Lenient number must itself be an integer text, since
                        // its parsed value is used without a test. This branch has no failure: the
                        // load goes on whatever the file holds here.
                        b->loadNumber(readLenientInteger(m_doc, key.section, key.key, *parseInteger(key.ownDefault)));
                        return true;
                    }
                    const auto v = readInteger(m_doc, key.section, key.key, fallback);
                    if (!v.ok()) {
                        failAt(v.error, key.section, key.key, explainUnread(key));
                        return false;
                    }
                    b->loadNumber(*v.value);
                    return true;
                }
                case SettingKind::Flag: {
                    if (!b->loadFlag)
                        return true;
                    const auto v = readBoolean(m_doc, key.section, key.key, fallback);
                    if (!v.ok()) {
                        failAt(v.error, key.section, key.key, explainUnread(key));
                        return false;
                    }
                    b->loadFlag(*v.value);
                    return true;
                }
                }
                return true;
            },
            -1};
}

// A hook nobody registered is no error. Its place in the plan matters, because it acts on the keys
// loaded before it.
SettingsJob::Step SettingsJob::hook(LoadHook which)
{
    return {[this, which] {
                if (const auto* h = m_registry.hook(which))
                    (*h)();
                return true;
            },
            -1};
}

// Takes the keys in the order of the layout table. A section name without keys there adds no
// steps.
void SettingsJob::addKeys(Steps& steps, const char* section, bool load)
{
    for (const auto& k : settingKeys())
        if (k.section == section)
            steps.push_back(load ? loadKey(k) : saveKey(k));
}

// Device names and monitor flags: progress 20 ... 70 after every tenth block, 80 after the
// last block, 100 after the consoles.
void SettingsJob::addDeviceKeys(Steps& steps, const char* section, bool load)
{
    // section is a char pointer, so it is wrapped to compare the text and not the address. Any
    // section other than the device names gets the monitor flags.
    const bool names = std::string_view(section) == sections::kNameDevice;
    for (int i = 1; i <= keys::kDevicesZB; ++i) {
        const SettingKey& k = settingKey(names ? keys::nameZB(i) : keys::controlZB(i));
        steps.push_back(load ? loadKey(k) : saveKey(k));
        if (i % 10 == 0 && i <= 60)
            steps.push_back(gauge(10 + i));
    }
    steps.push_back(gauge(80));
    for (int i = 1; i <= keys::kDevicesVL; ++i) {
        const SettingKey& k = settingKey(names ? keys::nameVL(i) : keys::controlVL(i));
        steps.push_back(load ? loadKey(k) : saveKey(k));
    }
    steps.push_back(gauge(100));
}

// Only builds the queue; nothing is read or written until the steps run. The file itself is
// touched by the last step alone, so a save that stops earlier leaves it as it was, at most with a
// new copy beside it.
SettingsJob::Steps SettingsJob::savePlan()
{
    using namespace sections;
    Steps s;
    s.push_back(show("Сохранение PlayList"));
    // The file as it is now: sections and keys the station does not write survive.
    s.push_back({[this] {
                     const bool present = m_env.storage.exists(m_path);
                     const IniRead read = present ? m_env.storage.readFile(m_path) : IniRead{};
                     // Asked before a copy is kept, so a file that cannot be written does not
                     // leave a new .bak behind on every try.
                     if (const StorageOutcome can = m_env.storage.writable(m_path); !can) {
                         fail(unableToWriteMessage(m_path, can.failure));
                         return false;
                     }
                     if (present && !read.bytes) {
                         fail(unableToWriteMessage(m_path, "его прежнее содержимое не читается (" + read.failure +
                                                               "), а ключи, которых станция не знает, "
                                                               "пропали бы"));
                         return false;
                     }
                     // A file that does not exist yet gives an empty document, and the save then
                     // creates it without a copy.
                     const DecodedIni decoded = read.bytes ? decodeIni(*read.bytes) : DecodedIni{};
                     // What a failed load did not reach holds the defaults, not the file's
                     // values; a UTF-8 file is written back in Windows-1251 and may lose
                     // characters: either way the file's own bytes are kept before anything
                     // replaces them.
                     const bool failedLoad = read.bytes && m_failedLoads.count(m_path) != 0;
                     const bool utf8 = decoded.encoding == IniEncoding::Utf8;
                     // Both reasons may hold at once: one copy is made, and the box joins the two
                     // texts with a blank line between them.
                     if (failedLoad || utf8) {
                         const auto message = [&](const std::string& copy) {
                             std::string text;
                             if (failedLoad)
                                 text = keptCopyMessage(m_path, copy);
                             if (utf8)
                                 text +=
                                     (text.empty() ? "" : "\n\n") + utf8SavedMessage(m_path, copy, decoded.lossyPlaces);
                             return text;
                         };
                         if (!keepCopy(*read.bytes, message))
                             return false;
                     }
                     m_doc = IniDocument::parse(decoded.bytes);
                     // Taken before the first erase: from here on m_doc loses whole sections, and
                     // saveKey and playlistSaveSteps find the old values only in m_original.
                     m_original = m_doc;
                     return true;
                 },
                 -1});
    // This section is not erased first, so its keys are overwritten in place and others in it
    // stay. An erased section comes back with just the keys that the plan writes.
    addKeys(s, kFormInfo, false);
    s.push_back(erase(kTimeDelLogs));
    addKeys(s, kTimeDelLogs, false);
    s.push_back(caption("Сохранение имен устройств"));
    s.push_back(gauge(5));
    s.push_back(erase(kRelays));
    addKeys(s, kRelays, false);
    s.push_back(caption("Сохранение имен устройств"));
    s.push_back(gauge(10));
    s.push_back(erase(kNameDevice));
    addDeviceKeys(s, kNameDevice, false);
    s.push_back(erase(kTimeReCreateLogs));
    addKeys(s, kTimeReCreateLogs, false);
    s.push_back(caption("Сохранение секции контроль"));
    s.push_back(gauge(10));
    s.push_back(erase(kControl));
    addDeviceKeys(s, kControl, false);
    addKeys(s, kVolume, false);
    for (const char* section : {kPauseMessage, kDelayPlay, kTransparentForm}) {
        s.push_back(erase(section));
        addKeys(s, section, false);
    }
    // Count and the file keys come from one look at the playlist.
    s.push_back({[this] {
                     // Built now and not with the plan, because without a playlist the entries
                     // come from m_original, which the first step fills. They go to the front, so
                     // they run before the steps already waiting.
                     Steps more = playlistSaveSteps();
                     m_steps.insert(m_steps.begin(), more.begin(), more.end());
                     return true;
                 },
                 -1});
    s.push_back(caption("Сохранение управления"));
    s.push_back(erase(kDriveZB));
    for (int i = 1; i <= keys::kImageEntries; ++i) {
        s.push_back(pacedGauge(i - 1, 10));
        s.push_back(saveKey(settingKey(keys::driveZB(i))));
    }
    s.push_back(caption("Сохранение сценария групп"));
    s.push_back(gauge(0));
    for (const char* section : {kModbusAddress, kBaudRate, kSourceOpov, kPriority}) {
        s.push_back(erase(section));
        addKeys(s, section, false);
    }
    s.push_back(erase(kInGroup));
    addKeys(s, kInGroup, false);
    s.push_back(gauge(1));

    // Step-level sections, written group by group (DK, KC, MB steps of group g together).
    const auto stepSection = [&](const char* section, auto keyOf, int startGauge, auto gaugeAfter, int endGauge) {
        // A negative startGauge means no gauge before the first group. The gauge then moves after
        // groups 1 to 7 only, and endGauge follows group 16: for kStep that is 2 to 8, then 9.
        s.push_back(erase(section));
        if (startGauge >= 0)
            s.push_back(gauge(startGauge));
        for (int g = 1; g <= 16; ++g) {
            // The sources have different numbers of groups; one that has no group g is passed
            // over, since its key would not be in the layout.
            for (AlertSource src : kAlertSources)
                if (g <= groupCount(src))
                    for (int st = 1; st <= keys::kSteps; ++st)
                        s.push_back(saveKey(settingKey(keyOf(src, g, st))));
            if (g <= 7)
                s.push_back(gauge(gaugeAfter(g)));
        }
        s.push_back(gauge(endGauge));
    };
    stepSection(
        kStep, keys::step, -1, [](int g) { return g + 1; }, 9);
    stepSection(
        kMessage, keys::message, 10, [](int g) { return 10 + g; }, 18);
    stepSection(
        kRepeats, keys::repeats, 19, [](int g) { return 18 + 2 * g; }, 34);

    s.push_back(erase(kOutGroup));
    // Here the step is the outer loop and the source the inner one, unlike in stepSection. The
    // gauge follows the first eight groups only, up to 99; the other groups are written without
    // moving it.
    for (int g = 1; g <= 16; ++g)
        for (int st = 1; st <= keys::kSteps; ++st) {
            for (AlertSource src : kAlertSources)
                if (g <= groupCount(src))
                    for (int o = 1; o <= keys::kAlertGroups; ++o)
                        s.push_back(saveKey(settingKey(keys::outGroup(src, g, st, o))));
            if (g <= 8)
                s.push_back(gauge(outGroupGauge((g - 1) * keys::kSteps + st)));
        }
    s.push_back(gauge(100));
    s.push_back(erase(kSoundOutput));
    addKeys(s, kSoundOutput, false);

    s.push_back({[this] {
                     // The clock is read once for both keys, so a save around midnight cannot pair
                     // the time of one day with the date of the next.
                     const LocalDateTime now = m_env.clock.now();
                     m_doc.write(kTime, "Write time", m_env.formats.time(now));
                     m_doc.write(kDate, "Write date", m_env.formats.date(now));
                     return true;
                 },
                 -1});
    s.push_back({[this] {
                     // All the changes so far were made in memory; this one call puts them on
                     // disk. The panel is hidden only after it has gone through.
                     if (const StorageOutcome written = m_env.storage.replace(m_path, m_doc.serialize()); !written) {
                         fail(unableToWriteMessage(m_path, written.failure));
                         return false;
                     }
                     m_progress.visible.set(false);
                     return true;
                 },
                 -1});
    return s;
}

// Called from a running step. The paths are collected once, so the count and the entries agree
// even if the playlist changes during the pauses between the steps.
SettingsJob::Steps SettingsJob::playlistSaveSteps()
{
    using namespace sections;
    Steps s;
    const PlaylistBinding& playlist = m_registry.playlist();
    std::vector<std::string> paths;
    if (playlist) {
        paths = playlist.paths();
    } else {
        // No playlist in the station: the file's own entries stay.
        const int n = readLenientInteger(m_original, kItemsCount, "Count", 0);
        // Stops at the first gap: with a count of 5 and entries 1, 2 and 4, two paths are kept and
        // the count is written as 2.
        for (int k = 1; k <= n; ++k) {
            const auto path = m_original.value(kPlayList, keys::playlistFile(k));
            if (!path)
                break;
            paths.push_back(*path);
        }
    }
    const int count = static_cast<int>(paths.size());
    s.push_back({[this, count] {
                     m_doc.write(kItemsCount, "Count", std::to_string(count));
                     return true;
                 },
                 -1});
    s.push_back(erase(kPlayList));
    for (int k = 1; k <= count; ++k) {
        // Widened before the multiplication so that a long list cannot overflow; entry 3 of 7
        // gives 42. With an empty list the loop does not run, so count is never a zero divisor
        // here.
        s.push_back(pacedGauge(static_cast<int>(static_cast<long long>(k) * 100 / count), 30));
        // The path is copied into the step, because the list it comes from is gone when the step
        // runs.
        s.push_back({[this, k, path = paths[static_cast<std::size_t>(k - 1)]] {
                         m_doc.write(kPlayList, keys::playlistFile(k), path);
                         return true;
                     },
                     -1});
    }
    return s;
}

// The order is part of the load: hooks and combined values come after the keys they use, and the
// playlist before the scenario choices that refer to its numbers. A key that fails stops
// everything behind it, while the keys before it have already reached the station.
SettingsJob::Steps SettingsJob::loadPlan()
{
    using namespace sections;
    Steps s;
    s.push_back(show("Загрузка PlayList"));
    s.push_back(loadKey(settingKey("SetTimeDelLogs")));
    s.push_back(loadKey(settingKey("SetTimeReCreateLogs_ch")));
    s.push_back(loadKey(settingKey("SetTimeReCreateLogs_min")));
    s.push_back({[this] {
                     // Both functions are needed: one joins the hour and minute loaded by the
                     // steps before this one, the other takes the result. If either is missing the
                     // step passes.
                     if (!m_registry.reCreateText() || !m_registry.reCreateApply())
                         return true;
                     const auto t = toTime(m_registry.reCreateText()());
                     if (!t.ok()) {
                         const SettingKey& hour = settingKey("SetTimeReCreateLogs_ch");
                         const SettingKey& minute = settingKey("SetTimeReCreateLogs_min");
                         std::string why = "Часы и минуты пересоздания журнала не образуют время суток.";
                         // Hour first, then minute: a key that is missing explains the failure
                         // better than the general sentence, which stays when the file has both.
                         for (const SettingKey* k : {&hour, &minute})
                             if (m_emptyFile || !m_doc.value(k->section, k->key)) {
                                 why = explainUnread(*k);
                                 break;
                             }
                         failAt(t.error, hour.section, hour.key + ", " + minute.key, why);
                         return false;
                     }
                     m_registry.reCreateApply()(*t.value);
                     return true;
                 },
                 -1});
    s.push_back(loadKey(settingKey("trackbar1.position")));
    s.push_back(hook(LoadHook::SavedVolume));
    // The sound output beside the volume; at start it was read before the output opened.
    s.push_back(loadKey(settingKey("Device")));
    addKeys(s, kRelays, true);
    s.push_back(caption("Чтение имен устройств"));
    s.push_back(gauge(10));
    addDeviceKeys(s, kNameDevice, true);
    s.push_back(caption("Чтение секции контроль"));
    s.push_back(gauge(10));
    addDeviceKeys(s, kControl, true);
    // The entries are made into steps only when the load gets here, so the playlist is not cleared
    // if an earlier key stops the load.
    s.push_back({[this] {
                     Steps more = playlistLoadSteps();
                     m_steps.insert(m_steps.begin(), more.begin(), more.end());
                     return true;
                 },
                 -1});
    s.push_back(caption("Загрузка сценария групп"));
    // These steps read nothing. In a paced job that is not brisk they take 100 times 20 ms, about
    // two seconds, before the next key.
    for (int v = 1; v <= 100; ++v)
        s.push_back(pacedGauge(v, 20));
    s.push_back(loadKey(settingKey("SetPauseMessage")));
    s.push_back(loadKey(settingKey("SetDelayPlay")));
    s.push_back(loadKey(settingKey("ScriptSetBaudeRate")));
    s.push_back(loadKey(settingKey("ScriptEdit_adr_ModBus")));
    s.push_back(loadKey(settingKey("ScriptSourceOpov")));
    s.push_back(loadKey(settingKey("ScriptSetPriorityScenaryi")));
    // Runs after the priority has been loaded and before the first scenario key.
    s.push_back(hook(LoadHook::PriorityChosen));
    // Both the sections and the keys inside them have their own order here, which need not be that
    // of the layout table that addKeys follows.
    for (const char* section : {kMessage, kInGroup, kStep, kRepeats, kOutGroup})
        for (const auto& key : scenarioLoadOrder(section))
            s.push_back(loadKey(settingKey(key)));
    s.push_back(caption("Загрузка управления"));
    for (int i = 1; i <= keys::kImageEntries; ++i) {
        s.push_back(pacedGauge(i - 1, 10));
        s.push_back(loadKey(settingKey(keys::driveZB(i))));
    }
    // These hooks wait for the whole loop above, so they find every control value already loaded.
    s.push_back(hook(LoadHook::ControllerAddress));
    s.push_back(hook(LoadHook::PagingConsole));
    s.push_back(caption("Установка индикации управления"));
    s.push_back(hook(LoadHook::ConsoleBroadcast));
    for (int b = 1; b <= keys::kDevicesZB; ++b) {
        // The function is looked up for each block when its step runs; without one the gauge still
        // goes its full way.
        s.push_back({[this, b] {
                         if (m_registry.blockRefresh())
                             m_registry.blockRefresh()(b);
                         return true;
                     },
                     -1});
        s.push_back(gauge(refreshGauge(b)));
    }
    s.push_back(loadKey(settingKey("TransparentForm2")));
    s.push_back({[this] {
                     m_progress.visible.set(false);
                     return true;
                 },
                 -1});
    return s;
}

// Called from a running step, and clears the station's list at once, before the first entry is
// read. Without a playlist it adds no steps and the load goes on.
SettingsJob::Steps SettingsJob::playlistLoadSteps()
{
    Steps s;
    const PlaylistBinding& playlist = m_registry.playlist();
    if (!playlist)
        return s;
    playlist.clear();
    m_added = 0;
    // A count beyond the file's last entry key reads nothing but read-error paths: the
    // rebuild ends with the last entry the file holds, so a damaged count cannot flood
    // the operator with messages or keep the load going for ever.
    const int n = std::min(readLenientInteger(m_doc, sections::kItemsCount, "Count", 0), lastPlaylistKey(m_doc));
    // One entry at a time, each scheduling the next: a huge count costs no memory.
    struct Entry {
        SettingsJob* job;
        int k;
        int n;
        void operator()(Steps& into) const
        {
            // Copied out of the Entry because it is a temporary: the step runs after it is gone,
            // so the step must not hold its `this`.
            SettingsJob* j = job;
            const int kk = k, nn = n;
            into.push_front({[j, kk, nn] {
                                 const PlaylistBinding& pl = j->m_registry.playlist();
                                 const auto named = j->m_doc.value(sections::kPlayList, keys::playlistFile(kk));
                                 const std::string path =
                                     readText(j->m_doc, sections::kPlayList, keys::playlistFile(kk));
                                 const bool present = j->m_env.fileExists && j->m_env.fileExists(path);
                                 if (!present)
                                     j->m_env.dialogs.inform(missingFileMessage(path), DialogIcon::None);
                                 // A file not there yet (a share mounted late) keeps its entry
                                 // and so its number, which the scenario choices read next;
                                 // only a key that names no file at all adds nothing.
                                 if (present || (named && !named->empty())) {
                                     pl.add(path, present);
                                     ++j->m_added;
                                 }
                                 if (kk < nn)
                                     Entry{j, kk + 1, nn}(j->m_steps);
                                 return true;
                             },
                             -1});
            // Pushed in front of the reading step, so it runs first and the pause comes before the
            // file is looked for. Three entries give 33, 66 and 100.
            into.push_front(j->pacedGauge(static_cast<int>(static_cast<long long>(kk) * 100 / nn), 50));
        }
    };
    // Only the first entry is queued here. Each later one is put at the front of m_steps by the
    // one before it, and so still runs ahead of the selection below.
    if (n >= 1)
        Entry{this, 1, n}(s);
    s.push_back({[this] {
                     // m_added is a member because the entries run in different timer turns. It
                     // counts entries whose file is missing too, so the first one may be selected
                     // without its file being there.
                     if (m_added > 0)
                         m_registry.playlist().selectFirst();
                     return true;
                 },
                 -1});
    return s;
}

} // namespace darvent
