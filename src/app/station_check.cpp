/*
 * Examines what a station needs before it runs and reports each point as a Finding: a status, what
 * was found and what to do about it. runStationCheck calls the single checks in a fixed order and
 * joins their findings; printReport writes them with a closing count, and exitStatus turns them
 * into the process result. The checks try the real thing where they can: they open devices and the
 * sound output, make and remove a file in folders, and take the station lock. The remembered
 * adapter roles travel inside AdapterSource, read beforehand by readRoleRecord, so the adapter
 * checks and their remedies speak of the same record.
 */
#include "app/station_check.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/audio/player_view.h"
#include "core/config/ini_document.h"
#include "core/config/settings_check.h"
#include "core/journal/event_journal.h"
#include "platform/process/station_lock.h"
#include "platform/state/adapter_role_file.h"

namespace darvent::station_check {
namespace {

// Group membership is fixed at login, so usermod alone changes nothing for the running session;
// that is why the text asks for a new login.
const char* const kPermissionRemedy =
    "sudo usermod -aG dialout $USER, then log out and in again; the udev rule 60-darvent-station-serial.rules "
    "must be in /usr/lib/udev/rules.d (the package puts it there) or /etc/udev/rules.d, so that ls -l on the "
    "device shows group dialout and crw-rw----; plug the adapter in again after changing the rule";

// The quotes keep a path with spaces one argument in the shell commands that the remedies offer
// for copying.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string reason(int error) { return std::strerror(error); }

// An empty folder leaves the name relative to the current directory, and a folder that already
// ends in a slash gets no second one: "/srv/" and "a" give "/srv/a".
std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Works on the text alone, without asking the file system: "/srv/a" gives "/srv", "/srv" gives
// "/", and a bare "a" gives ".". These two fixed ends are what existingFolderOf stops at.
std::string parentOf(const std::string& path)
{
    const auto cut = path.find_last_of('/');
    if (cut == std::string::npos)
        return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

// stat follows links, so a link to a folder counts as one. Any failure, a missing search
// permission included, reads as "no folder".
bool isFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The nearest folder that exists, starting with the path itself.
std::string existingFolderOf(std::string path)
{
    // Each step cuts at least one character or lands on "/" or ".", so the loop ends. With only
    // /srv present, "/srv/a/b" becomes "/srv/a" and then "/srv".
    while (!isFolder(path) && path != "/" && path != ".")
        path = parentOf(path);
    return path;
}

// 0 when a file can be made in the folder (made and removed at once), or the errno.
int tryWriteIn(const std::string& folder)
{
    // mkstemp writes the chosen letters over the XXXXXX in place, so the string must be writable,
    // and the unlink below needs the changed text. It creates a new file under an unused name, so
    // no existing file is touched. Making a real file also brings out refusals that permission
    // bits alone do not show, such as a read-only mount.
    std::string pattern = joinPath(folder, ".darvent-check-XXXXXX");
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(pattern.c_str());
    return 0;
}

// Whether the folder's file system is mounted read-only (nothing there can be made writable
// by chown or chmod).
bool onReadOnlyFileSystem(const std::string& folder)
{
    struct statvfs disk {};
    // When statvfs itself fails the answer is false, so the caller offers the ownership remedy.
    return ::statvfs(folder.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0;
}

const char* const kReadOnlyRemedy = "the file system is mounted read-only: remount it read-write "
                                    "(sudo mount -o remount,rw on its mount point) or give the station a folder on a "
                                    "writable disk (--workdir)";

// Two device names for one device: the same path, or links that end at the same node.
bool sameDevice(const std::string& a, const std::string& b)
{
    // Equal text settles it without stat, so one path given twice is caught even when nothing
    // exists there.
    if (a == b)
        return true;
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    // Two device nodes can be separate files with their own inodes and still lead to one device;
    // the device number in st_rdev tells. Everything else is compared by file system and inode.
    // stat has already followed links, so a /dev/serial/by-id link and the ttyUSB node it points
    // to match here.
    if ((S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode)) || (S_ISBLK(sa.st_mode) && S_ISBLK(sb.st_mode)))
        return sa.st_rdev == sb.st_rdev;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Meant for a mode already known not to be a regular file: the last line catches whatever the
// tests above did not name, and would say the same of a regular file.
const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string plural(long long n, const char* one, const char* many)
{
    // Zero takes the plural form, as in "0 problems".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string ageText(std::chrono::seconds age)
{
    // A file dated later than now, as after the clock was set back, gives a negative age; it is
    // shown as "0 seconds".
    const long long s = std::max<long long>(age.count(), 0);
    // Each unit starts at two of its kind, so the rounding down never hides more than half: 119 s
    // stays "119 seconds", 120 s is "2 minutes", 7199 s is "119 minutes", 7200 s is "2 hours" and
    // 48 hours are "2 days".
    if (s < 120)
        return plural(s, "second", "seconds");
    if (s < 120 * 60)
        return plural(s / 60, "minute", "minutes");
    if (s < 48 * 3600)
        return plural(s / 3600, "hour", "hours");
    return plural(s / 86400, "day", "days");
}

std::string spaceText(std::uint64_t bytes)
{
    // From 1024 MiB on the figure has one decimal in GiB, so 1536 MiB reads "1.5 GiB". Below that
    // it is cut to whole MiB: 1.9 MiB reads "1 MiB", and anything under one reads "0 MiB".
    constexpr std::uint64_t kMiB = 1024 * 1024;
    if (bytes >= 1024 * kMiB) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / static_cast<double>(1024 * kMiB));
        return text;
    }
    return std::to_string(bytes / kMiB) + " MiB";
}

// A message of several lines on one line of the report.
std::string oneLine(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            out += text[i];
            continue;
        }
        // A run of line breaks counts as one, so "a\n\nb" becomes "a; b" without an empty piece
        // between.
        while (i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        out += "; ";
    }
    return out;
}

const char* roleSubject(AdapterRole role)
{
    return role == AdapterRole::Controller ? "controller link" : "ModBus line";
}

const char* portOption(AdapterRole role)
{
    return role == AdapterRole::Controller ? "--controller-port" : "--modbus-port";
}

// The device as the operator finds it: its path, and for a listed adapter its product string
// and identity.
std::string deviceText(const AdapterSource& source, const TtyAdapterEntry& entry, const std::string& identity)
{
    // A device named on the command line has no product string or identity, since namedAdapters
    // knows nothing but the path; brackets saying so would only mislead.
    if (source.named)
        return entry.devicePath;
    return entry.devicePath + " (" + (entry.description.empty() ? "no product string" : entry.description) + ", " +
           (identity.empty() ? "no identity" : identity) + ")";
}

std::string forgetRemedy(const AdapterSource& source)
{
    // An empty path means that no state folder was found, so there is no file to delete and the
    // remedy turns to HOME.
    return source.roles.path.empty() ? std::string("set HOME, so that the station can remember the roles")
                                     : "delete " + source.roles.path + " to let the kernel order decide again";
}

// Why the adapter serves the line.
std::string roleReason(const AdapterSource& source, AdapterRole role, RoleReason reason)
{
    // The order of the tests matters. A named device ignores the record, and a remembered role
    // needs no further reason. What is left was given by kernel order, and the record tells which
    // case it is: empty altogether, holding another adapter for this line, or holding one for the
    // other line only.
    if (source.named)
        return std::string("named by ") + portOption(role);
    if (reason == RoleReason::Remembered)
        return "remembered from an earlier run";
    const RememberedRoles remembered = source.roles.remembered.value_or(RememberedRoles{});
    if (remembered.empty())
        return "by kernel order (nothing remembered)";
    if (!remembered.of(role).empty())
        return "by kernel order (the adapter remembered for it, " + remembered.of(role) + ", is not connected)";
    return "by kernel order (nothing remembered for it)";
}

// Opens the device through the probe, which returns 0 or an errno value as openAndClose does, and
// sorts the errors by what the operator has to do. The remedies differ, so a new error code
// belongs in the group whose remedy fits it.
Finding adapterFinding(const AdapterSource& source, AdapterRole role, const TtyAdapterEntry& entry,
                       const std::string& identity, RoleReason why, const DeviceProbe& probe)
{
    Finding f;
    f.subject = roleSubject(role);
    const std::string device = deviceText(source, entry, identity) + ": " + roleReason(source, role, why) + "; ";
    const int error = probe(entry.devicePath);
    switch (error) {
    case 0:
        f.found = device + "opens for reading and writing";
        return f;
    case EACCES:
    case EPERM:
        f.status = Status::Problem;
        f.found = device + "no permission to open it (" + reason(error) + ")";
        f.remedy = kPermissionRemedy;
        return f;
    // A terminal device put into exclusive mode by its holder refuses a further open by an
    // ordinary user with EBUSY.
    case EBUSY:
        f.status = Status::Problem;
        f.found = device + "held by another program (" + reason(error) + ")";
        f.remedy = "end the program that holds it (a station already running, see the station folder line; "
                   "fuser -v " +
                   entry.devicePath + " names it)";
        return f;
    // ENOENT means that the node is gone; ENODEV and ENXIO come from a node with no device behind
    // it. An unplugged adapter can show up as any of them, so they share one remedy.
    case ENOENT:
    case ENODEV:
    case ENXIO:
        f.status = Status::Problem;
        f.found = device + "not there (" + reason(error) + ")";
        f.remedy = source.named ? "name a device that exists (ls -l " + entry.devicePath + ")"
                                : "plug the adapter in again; dmesg shows what the kernel made of it";
        return f;
    default:
        f.status = Status::Problem;
        f.found = device + "cannot be opened (" + reason(error) + ")";
        f.remedy = "plug the adapter in again; dmesg shows what the kernel made of it";
        return f;
    }
}

// A line no listed adapter serves.
Finding missingRoleFinding(const AdapterSource& source, AdapterRole role)
{
    // Named devices take no account of the record, so it must not turn up in their message either.
    // An empty string leads to the plain "no adapter" text below.
    const std::string remembered =
        source.named ? std::string{} : source.roles.remembered.value_or(RememberedRoles{}).of(role);
    Finding f;
    f.subject = roleSubject(role);
    // Without the controller link the station has nothing to do; a ModBus device is not in
    // every installation.
    f.status = role == AdapterRole::Controller ? Status::Problem : Status::Warning;
    // Something is remembered for this line but nothing serves it. The adapter that is present may
    // belong to the other line, so deleting the record is offered as the way to hand it over.
    if (!remembered.empty()) {
        f.found = "the adapter remembered for it (" + remembered +
                  ") is not connected and no new adapter is there to take its place, so the " + roleSubject(role) +
                  " stays closed";
        f.remedy = "plug that adapter in again, or plug in another one; to hand its role to an adapter the station "
                   "remembers for the other line, " +
                   forgetRemedy(source);
        return f;
    }
    f.found = std::string("no ") + (role == AdapterRole::Controller ? "adapter" : "second adapter") + ", so the " +
              roleSubject(role) + " stays closed";
    f.remedy = source.named ? std::string("name its device with ") + portOption(role) +
                                  (role == AdapterRole::Modbus ? " if the installation has a ModBus device" : "")
                            : std::string("plug in ") + (role == AdapterRole::Controller
                                                             ? "the controller's adapter"
                                                             : "a second adapter if the installation has a "
                                                               "ModBus device");
    return f;
}

std::optional<std::chrono::system_clock::time_point> lastWritten(const std::string& path)
{
    struct stat info {};
    // Nothing but regular files has a time here; a folder called "x.log" yields no value and so
    // stays out of the journal count.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // Seconds and nanoseconds are added first and then converted to the tick of system_clock,
    // which may be coarser than a nanosecond.
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

// Lists the folder once, keeps the names with their write times and reports count, oldest and
// newest. The caller has to make sure that the folder exists; one that cannot be listed is a
// problem, an empty one is not.
Finding journalFiles(const std::string& folder, std::chrono::system_clock::time_point now)
{
    Finding f;
    f.subject = "journal files";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        f.status = Status::Problem;
        f.found = "the files of " + folder + " cannot be listed (" + reason(errno) + ")";
        f.remedy = "give the station's user read access: sudo chown -R $USER " + quoted(folder);
        return f;
    }
    struct Journal {
        std::string name;
        std::chrono::system_clock::time_point written;
    };
    std::vector<Journal> journals;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // At least one character must stand before the ending: "a.log" counts, a file called just
        // ".log" does not. Case matters, so "A.LOG" is passed over.
        if (name.size() <= 4 || !name.ends_with(".log"))
            continue;
        // A file that disappears between readdir and stat has no time and is dropped without a
        // message.
        if (const auto written = lastWritten(joinPath(folder, name)))
            journals.push_back({name, *written});
    }
    ::closedir(dir);
    // This return has to come before minmax_element: for an empty list it gives the end position,
    // which must not be dereferenced.
    if (journals.empty()) {
        f.found = "none yet";
        return f;
    }
    // Age goes by the last write, not by the name. With a single file both iterators point at it
    // and it is named twice.
    const auto [oldest, newest] = std::minmax_element(
        journals.begin(), journals.end(), [](const Journal& a, const Journal& b) { return a.written < b.written; });
    const auto age = [now](const Journal& j) {
        return ageText(std::chrono::duration_cast<std::chrono::seconds>(now - j.written));
    };
    f.found = plural(static_cast<long long>(journals.size()), "file", "files") + "; oldest last written " +
              age(*oldest) + " ago (" + oldest->name + "), newest " + age(*newest) + " ago (" + newest->name + ")";
    return f;
}

} // namespace

const char* statusWord(Status status)
{
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::Warning:
        return "warning";
    case Status::Problem:
        return "PROBLEM";
    }
    // Reached only by a value outside the enumeration, since the cases above each return.
    return "?";
}

std::string formatFinding(const Finding& finding)
{
    std::string word = statusWord(finding.status);
    // Pads the word to eight characters so the subjects line up: "ok" gains six spaces, "warning"
    // and "PROBLEM" one each. A longer word would be cut off here.
    word.resize(8, ' ');
    std::string line = word + finding.subject + ": " + finding.found;
    if (!finding.remedy.empty())
        line += ". To do: " + finding.remedy;
    return line;
}

int exitStatus(const Report& report)
{
    // Warnings alone give 0, so a script that tests the exit status stops for problems only. An
    // empty report gives 0 as well.
    return std::any_of(report.begin(), report.end(), [](const Finding& f) { return f.status == Status::Problem; }) ? 1
                                                                                                                   : 0;
}

void printReport(std::FILE* out, const Report& report)
{
    long long problems = 0;
    long long warnings = 0;
    for (const Finding& f : report) {
        std::fprintf(out, "%s\n", formatFinding(f).c_str());
        // The comparison adds 1 when true and 0 when false.
        problems += f.status == Status::Problem;
        warnings += f.status == Status::Warning;
    }
    std::fprintf(out, "darvent-station --check: %s, %s\n", plural(problems, "problem", "problems").c_str(),
                 plural(warnings, "warning", "warnings").c_str());
}

// Keeps the order of the paths, because checkAdapters reads the first as the controller link and
// the second as the ModBus line.
AdapterSource namedAdapters(const std::vector<std::string>& paths)
{
    AdapterSource source;
    source.named = true;
    // The text behind the last slash is the short name: "/dev/ttyUSB0" gives "ttyUSB0". Without a
    // slash find_last_of returns npos, npos + 1 wraps to 0, and the whole path is taken.
    for (const std::string& path : paths)
        source.entries.push_back({path.substr(path.find_last_of('/') + 1), path, path});
    return source;
}

RoleRecord readRoleRecord(const std::optional<std::string>& stateFolder)
{
    RoleRecord record;
    // The path stays empty without a state folder, and that is the sign checkAdapterRoles and
    // forgetRemedy look for.
    if (!stateFolder)
        return record;
    const AdapterRoleFile file(*stateFolder);
    record.path = file.path();
    // read() reports through two ways at once: its result holds the roles, and record.error the
    // reason when the file could not be read. checkAdapterRoles tests the error first, so a
    // failure is not taken for "nothing remembered yet".
    record.remembered = file.read(record.error);
    return record;
}

int openAndClose(const std::string& devicePath)
{
    // O_NOCTTY keeps the line from becoming the controlling terminal of this process, and
    // O_NONBLOCK keeps the open from waiting for a carrier signal. Reading and writing are both
    // asked for, since read access alone would not serve the link.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// Brings the adapters into the station's order, has assignRoles share out the lines, and turns
// each line into one finding, then each adapter left over into another. No adapter at all, or one
// device named for both lines, ends the check early, as the findings after it would have nothing
// to stand on.
Report checkAdapters(const AdapterSource& source, const DeviceProbe& probe)
{
    std::vector<TtyAdapterEntry> entries = source.entries;
    // Sorting has to come before the identities and the listing are built, because from then on
    // the position in this vector is what links them. Named devices must stay unsorted, as their
    // position decides their line.
    if (!source.named)
        sortInStationOrder(entries);
    Report report;
    if (entries.empty()) {
        report.push_back({Status::Problem, "adapters",
                          "no USB serial adapter is connected (no /dev/ttyUSB*, /dev/ttyACM*)",
                          "plug in the USB-to-RS-485 adapters (the station remembers which serves which line; new "
                          "ones take the lines in kernel order, the first the controller link, the second the ModBus "
                          "line); ls /dev/ttyUSB* lists what the kernel drives, udevadm info /dev/ttyUSB0 "
                          "shows its product string; --controller-port PATH names a device instead"});
        return report;
    }
    // One device named for both lines: the two exchanges would read each other's answers.
    if (source.named && entries.size() >= 2 && sameDevice(entries[0].devicePath, entries[1].devicePath)) {
        report.push_back({Status::Problem, "adapters",
                          entries[0].devicePath + " (--controller-port) and " + entries[1].devicePath +
                              " (--modbus-port) are the same device",
                          "name two different adapters: the controller link and the ModBus line each need their "
                          "own (ls -l /dev/serial/by-id shows which is which)"});
        return report;
    }
    // The station's own decision: named devices keep the command line's order and nothing
    // remembered counts for them.
    const std::vector<std::string> identities =
        source.named ? std::vector<std::string>(entries.size()) : adapterIdentities(entries);
    AdapterList listing;
    // The listing runs parallel to entries, so the index that assignRoles gives back fits entries,
    // identities and used alike.
    for (std::size_t i = 0; i < entries.size(); ++i)
        listing.push_back({entries[i].description, identities[i]});
    const RoleTable table =
        assignRoles(listing, source.named ? RememberedRoles{} : source.roles.remembered.value_or(RememberedRoles{}));
    std::vector<bool> used(entries.size(), false);
    for (const AdapterRole role : kAdapterRoles) {
        const RoleAssignment& assigned = table.of(role);
        // An empty index means that no adapter was given this line. It must be tested before the
        // uses below dereference it.
        if (!assigned.index) {
            report.push_back(missingRoleFinding(source, role));
            continue;
        }
        used[*assigned.index] = true;
        report.push_back(adapterFinding(source, role, entries[*assigned.index], identities[*assigned.index],
                                        assigned.reason, probe));
    }
    // i walks over the adapters while n counts the unused ones only, so the numbers go on after
    // the two lines: of four adapters with the first and third in use, the second is "adapter 3"
    // and the fourth "adapter 4".
    for (std::size_t i = 0, n = 0; i < entries.size(); ++i) {
        if (used[i])
            continue;
        report.push_back({Status::Ok, "adapter " + std::to_string(3 + n++),
                          deviceText(source, entries[i], identities[i]) +
                              " is not used: each line has its adapter, the station takes two",
                          ""});
    }
    return report;
}

// Gives no finding for named devices, as the remembered roles have no say there. Otherwise the
// cases run from the most basic on: no place for the file, a file that cannot be read, no record
// yet, a record in use. Each test relies on the earlier ones having failed.
std::optional<Finding> checkAdapterRoles(const AdapterSource& source)
{
    if (source.named)
        return std::nullopt;
    Finding f;
    f.subject = "adapter roles";
    if (source.roles.path.empty()) {
        f.status = Status::Warning;
        f.found = "no state folder (neither XDG_STATE_HOME nor HOME names one): the station cannot remember which "
                  "adapter serves which line, so they go by kernel order at every start";
        f.remedy = "run the station with HOME set";
    } else if (!source.roles.error.empty()) {
        f.status = Status::Warning;
        f.found = "the remembered roles cannot be read (" + source.roles.error + "): they go by kernel order";
        f.remedy = "delete " + source.roles.path + "; the station writes it anew when it opens the adapters";
    } else if (!source.roles.remembered) {
        f.found = "nothing remembered yet; the station writes " + source.roles.path + " when it opens the adapters";
    } else {
        f.found = "remembered in " + source.roles.path + " (delete it to let the kernel order decide again)";
    }
    return f;
}

// Tries the stored output first and then the default one, and tells which of them the station
// would play on. Each successful init is matched by a release, so the check leaves no output open
// behind it.
Finding checkSoundOutput(AudioBackend& audio, const std::string& storedDevice)
{
    Finding f;
    f.subject = "sound output";
    const std::vector<std::string> listed = audio.outputDevices();
    std::string available;
    for (const std::string& name : listed)
        available += (available.empty() ? "" : ", ") + quoted(name);
    // The text stands in for an empty list, so that the message about a missing output does not
    // end in empty brackets.
    if (available.empty())
        available = "none listed";
    // As the station opens it: the stored device when it is listed and opens, else the
    // system's default with a note on the status strip.
    std::string missing;
    if (!storedDevice.empty()) {
        const bool isListed = std::find(listed.begin(), listed.end(), storedDevice) != listed.end();
        // The device is opened only if the system lists it. A listed one that fails to open goes
        // on to the default output below, just as an unlisted one does, but with its own wording.
        if (isListed && audio.init(storedDevice) == AudioInitResult::Ok) {
            audio.release();
            f.found = "output " + quoted(storedDevice) + " chosen in Config.ini opens";
            return f;
        }
        missing = "output " + quoted(storedDevice) + " chosen in Config.ini " +
                  (isListed ? "does not open" : "is not among the system's outputs (" + available + ")");
    }
    // For the default output the report also says why it was used: either nothing is stored, or
    // the stored one failed for the reason kept in missing.
    const std::string chosen = storedDevice.empty() ? "Config.ini chooses none" : missing;
    const AudioInitResult result = audio.init(std::string());
    switch (result) {
    case AudioInitResult::Ok:
        audio.release();
        // The default output opening is good news only when none was chosen. If a chosen one was
        // passed over, the sound may go to the wrong place, so it becomes a warning.
        if (missing.empty()) {
            f.found = "the system's default output opens (" + chosen + ")";
        } else {
            f.status = Status::Warning;
            f.found = missing + "; the station plays on the system's default output, which opens, and says so on "
                                "its status strip";
            f.remedy = "plug in the sound output that feeds the amplifier's input, or choose another in "
                       "\"Звуковой выход\" on the settings tab";
        }
        return f;
    case AudioInitResult::WrongVersion:
        f.status = Status::Problem;
        f.found = std::string("the SDL2_mixer library here is older than the one the station was built with; the "
                              "station would end at start with \"") +
                  player_text::kWrongVersion + "\"";
        f.remedy = "install the station's package with its dependencies (sudo apt-get install ./darvent-station_*.deb)";
        return f;
    // Leaves the switch for the failure text below it; the other two results have already
    // returned.
    case AudioInitResult::InitFailed:
        break;
    }
    f.status = Status::Problem;
    f.found = "the system's default output does not open (" + chosen + "); the station would end at start with \"" +
              player_text::kInitFailed + "\"";
    f.remedy = "check aplay -l (ALSA) or pactl info (PulseAudio, PipeWire) in the operator's session; "
               "SDL_AUDIODRIVER=alsa or pulseaudio chooses the output, SDL_AUDIODRIVER=dummy runs the station silently";
    return f;
}

// An unreadable file and a missing key both give an empty string, which checkSoundOutput takes as
// "none chosen". What is wrong with the file itself is left to checkSettingsFile.
std::string storedSoundDevice(const IniStorage& storage, const std::string& configPath)
{
    const std::optional<std::string> bytes = storage.read(configPath);
    if (!bytes)
        return {};
    return IniDocument::parse(*bytes).value("SoundOutput", "Device", "");
}

// What stands under the name Config.ini, judged by the opened file itself (never blocking on
// a FIFO, never reading a device): a problem finding when it is not a settings file at all.
std::optional<Finding> oddSettingsFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt; // absent or unreadable: the verdict says which
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!known)
        return std::nullopt;
    Finding f;
    f.subject = "settings";
    f.status = Status::Problem;
    if (!S_ISREG(info.st_mode)) {
        f.found = path + " is " + kindOf(info.st_mode) +
                  ", not a file: the station can neither load its settings from it nor save them there";
        f.remedy = "move it away (the station then starts with its defaults, says so, and its first save makes the "
                   "file), or put a copy of the settings file there";
        return f;
    }
    // A file of exactly the limit still passes; one byte more is refused. st_size is signed, hence
    // the cast before the comparison.
    if (static_cast<std::uint64_t>(info.st_size) > kMaxSettingsFileBytes) {
        f.found = path + " holds " + spaceText(static_cast<std::uint64_t>(info.st_size)) + ", more than the " +
                  spaceText(kMaxSettingsFileBytes) +
                  " a settings file may have (one is about 100 KiB): the station refuses to load it";
        f.remedy = "put back a copy of the settings file that loads";
        return f;
    }
    return std::nullopt;
}

// Whether a settings save could replace Config.ini in the station folder (a temporary file
// beside it, renamed over it).
std::optional<Finding> unsavableSettingsFile(const std::string& path, const std::string& stationDir)
{
    if (!isFolder(stationDir))
        return std::nullopt; // the station makes it at start; the journal folder line covers that
    int error = tryWriteIn(stationDir);
    // Looks at the file itself once the folder has proved writable. A missing Config.ini is no
    // obstacle, so F_OK comes first; only an existing file without write access sets the error,
    // and errno then comes from the second call.
    if (error == 0 && ::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        error = errno;
    if (error == 0)
        return std::nullopt;
    Finding f;
    f.subject = "settings save";
    f.status = Status::Warning;
    f.found = "the settings cannot be saved as " + path + " (" + reason(error) +
              "): the operator's changes are lost when the station closes";
    // The flag is asked for as well as EROFS because the error may be another one while the mount
    // is read-only, and then a chown would not help.
    f.remedy = error == EROFS || onReadOnlyFileSystem(stationDir)
                   ? kReadOnlyRemedy
                   : "give the station's user the folder and the file: sudo chown $USER " + quoted(stationDir) + " " +
                         quoted(path) + " && chmod u+w " + quoted(stationDir) + " " + quoted(path);
    return f;
}

// Something that is not a settings file ends the check with that single finding. Otherwise the
// report holds the load result, the encoding if the file could be parsed, and then the save and
// playlist warnings where there is cause.
Report checkSettingsFile(IniStorage& storage, const std::string& stationDir)
{
    const std::string path = joinPath(stationDir, "Config.ini");
    if (std::optional<Finding> odd = oddSettingsFile(path))
        return {*odd};
    // Playlist entries as the station looks for them: relative to its folder.
    const SettingsFileVerdict verdict = verifySettingsFile(storage, path, [&stationDir](const std::string& file) {
        struct stat info {};
        // "msg/a.wav" is looked for under the station folder, while "/srv/a.wav" is taken as it
        // stands. A folder of that name does not count as a message file.
        const std::string full = file.starts_with("/") ? file : joinPath(stationDir, file);
        return ::stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    });
    Report report;
    Finding f;
    f.subject = "settings";
    switch (verdict.outcome) {
    case SettingsFileVerdict::Outcome::Absent:
        f.found = path + " is absent: the station starts with its defaults and says so";
        break;
    case SettingsFileVerdict::Outcome::Unreadable: {
        // The verdict says only that reading failed, not why, so the file is opened once more for
        // the errno. If that open succeeds, the trouble lay in the reading and EIO is reported.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int error = fd < 0 ? errno : EIO;
        if (fd >= 0)
            ::close(fd);
        f.status = Status::Problem;
        f.found = path + " cannot be read (" + reason(error) + ")";
        f.remedy = "give the station's user read and write access: sudo chown $USER " + quoted(path);
        break;
    }
    case SettingsFileVerdict::Outcome::Loads:
        f.found = path + " loads";
        break;
    case SettingsFileVerdict::Outcome::Fails:
        f.status = Status::Problem;
        // The failure text may run over several lines; joined into one, it keeps the report at one
        // line for each finding.
        f.found = "the load of " + path + " stops at a key: " + oneLine(verdict.failure);
        f.remedy = "mend that key's value (the file is Windows-1251 text) or put back a copy that loads; until then "
                   "the keys from it on keep their defaults and --run-scenarios starts nothing";
        break;
    }
    report.push_back(f);
    // The encoding is known only when the bytes were read, which holds for a load that stopped at
    // a key but not for an absent or unreadable file.
    if (verdict.outcome == SettingsFileVerdict::Outcome::Loads ||
        verdict.outcome == SettingsFileVerdict::Outcome::Fails) {
        Finding encoding;
        encoding.subject = "settings encoding";
        encoding.found =
            verdict.encoding == IniEncoding::Utf8 ? "UTF-8 (will be saved as Windows-1251)" : "Windows-1251";
        // Such characters can occur in a UTF-8 file, which the save turns into Windows-1251. The
        // finding stays a single one: the places are added to its text and raise it to a warning.
        if (!verdict.lossyPlaces.empty()) {
            std::string places;
            for (const std::string& place : verdict.lossyPlaces)
                places += (places.empty() ? "" : ", ") + place;
            encoding.status = Status::Warning;
            encoding.found += "; characters Windows-1251 has no form for become \"?\" at the next save in " + places;
            encoding.remedy = "replace them in the file (the save keeps the UTF-8 file as Config.ini.bak and names "
                              "them too)";
        }
        report.push_back(encoding);
    }
    if (std::optional<Finding> unsavable = unsavableSettingsFile(path, stationDir))
        report.push_back(*unsavable);
    if (!verdict.missingFiles.empty()) {
        std::string files;
        for (const std::string& file : verdict.missingFiles)
            files += (files.empty() ? "" : ", ") + quoted(file);
        report.push_back(
            {Status::Warning, "playlist",
             plural(static_cast<long long>(verdict.missingFiles.size()), "message file is", "message files are") +
                 " missing, the load names each and keeps it in the playlist, marked: " + files,
             "put the files there (they play from then on), or take them off the playlist and save the settings"});
    }
    return report;
}

// Judges the folder and its disk together, because each can spoil the other: both findings are
// built first and added to the report at the end. Nothing is created for good; the station itself
// makes a missing folder.
Report checkJournalFolder(const std::string& stationDir, std::chrono::system_clock::time_point now,
                          std::uint64_t lowSpace)
{
    const std::string folder = joinPath(stationDir, journal_texts::kFolder);
    Report report;
    Finding place;
    place.subject = "journal folder";
    struct stat info {};
    // True for whatever stands under that name, a plain file included, so the branches below test
    // S_ISDIR as well.
    const bool present = ::stat(folder.c_str(), &info) == 0;
    if (present && !S_ISDIR(info.st_mode)) {
        place.status = Status::Problem;
        place.found = folder + " is not a folder";
        place.remedy = "move that file away; the station makes the folder at start";
    } else if (present) {
        const int error = tryWriteIn(folder);
        if (error == 0) {
            place.found = folder + " is writable";
        } else {
            place.status = Status::Problem;
            place.found = folder + " is not writable (" + reason(error) + "): the station could journal nothing";
            place.remedy = error == EROFS || onReadOnlyFileSystem(folder)
                               ? std::string(kReadOnlyRemedy)
                               : "give it to the station's user: sudo chown -R $USER " + quoted(folder) +
                                     " && chmod u+rwx " + quoted(folder);
        }
    } else {
        // The station makes the folder (and the station folder) when it starts.
        const std::string parent = existingFolderOf(stationDir);
        // The folders in between are still to be made, so what counts is whether the nearest
        // existing one accepts new entries. For "/srv/a/b" with only /srv present, the trial file
        // goes into /srv.
        const int error = tryWriteIn(parent);
        if (error == 0) {
            place.found = folder + " does not exist yet; the station makes it at start";
        } else {
            place.status = Status::Problem;
            place.found = folder + " does not exist and cannot be made in " + parent + " (" + reason(error) + ")";
            place.remedy = error == EROFS || onReadOnlyFileSystem(parent)
                               ? std::string(kReadOnlyRemedy)
                               : "make it and give it to the station's user: sudo mkdir -p " + quoted(folder) +
                                     " && sudo chown -R $USER " + quoted(stationDir);
        }
    }
    Finding space;
    space.subject = "journal disk";
    struct statvfs disk {};
    // statvfs needs an existing path. If a plain file stands in place of the folder, the climb
    // ends at the folder around it, which lies on the disk in question.
    const std::string measured = existingFolderOf(present ? folder : stationDir);
    if (::statvfs(measured.c_str(), &disk) != 0) {
        space.status = Status::Warning;
        space.found = "the free space of " + measured + " cannot be told (" + reason(errno) + ")";
        space.remedy = "df -h " + quoted(measured) + " shows it";
    } else {
        // f_bavail counts the blocks an ordinary user may fill, leaving out those reserved for
        // root, in units of f_frsize. The cast makes the product 64 bits wide: 1000 blocks of 4096
        // bytes are 4096000 bytes, shown as "3 MiB".
        const std::uint64_t free = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
        space.found = spaceText(free) + " free on the disk of " + measured;
        if (free == 0) {
            // An empty file can still be made there, so the folder line alone would pass it.
            space.status = Status::Problem;
            space.found =
                "no space free on the disk of " + measured + ": no journal line and no settings save can be written";
            space.remedy = "free space on that disk (df -h " + quoted(measured) + ", du -sh on the largest folders)";
            // Only a folder line that was fine so far is rewritten; one that already names a
            // problem keeps its own cause and remedy.
            if (place.status == Status::Ok) {
                place.status = Status::Problem;
                place.found = folder + " takes new files, but its disk is full: nothing can be written into them";
                place.remedy = space.remedy;
            }
        } else if (free < lowSpace) {
            // Free space equal to the limit does not warn. A full disk was dealt with above, so
            // this covers what lies between.
            space.status = Status::Warning;
            space.found += " (less than " + spaceText(lowSpace) + ")";
            space.remedy = "free space on that disk: when it fills up, journal lines and settings saves are lost";
        }
    }
    // Added only now because the disk branch above may still have changed place.
    report.push_back(place);
    report.push_back(space);

    // Listing makes sense for a real folder only; a missing one or a plain file under that name
    // has been reported already.
    if (present && S_ISDIR(info.st_mode))
        report.push_back(journalFiles(folder, now));
    return report;
}

Finding checkManual(const HelpLocator& locator)
{
    Finding f;
    f.subject = "manual";
    // The first place that holds the manual ends the search. The list of candidates is put
    // together only for the warning, so that the operator sees every place that was tried.
    if (const std::optional<std::string> path = locator.locate()) {
        f.found = *path;
        return f;
    }
    std::string looked;
    for (const std::string& candidate : locator.candidates())
        looked += (looked.empty() ? "" : ", ") + candidate;
    f.status = Status::Warning;
    f.found = std::string(HelpLocator::kFileName) + " is nowhere the station looks (" + looked + ")";
    f.remedy = "install the station's package, or put the manual into the Help folder of the station folder";
    return f;
}

Finding checkStationLock(const std::string& stationDir)
{
    Finding f;
    f.subject = "station folder";
    // Without the folder there is nothing to lock, and its absence already proves that no station
    // runs there; the status stays Ok.
    if (!isFolder(stationDir)) {
        f.found = stationDir + " does not exist yet, so no station runs there";
        return f;
    }
    // Taking the lock is the test itself: success shows that no other station holds it. The object
    // lives to the end of the function, so error() can still be read in the last case.
    const StationLock lock = StationLock::take(stationDir);
    switch (lock.outcome()) {
    case StationLock::Outcome::Held:
        f.found = "no other station runs in " + stationDir;
        break;
    case StationLock::Outcome::HeldByAnother:
        f.status = Status::Problem;
        f.found = "another station runs in " + stationDir;
        f.remedy = "close that station first (its window, or SIGTERM); a second station needs a folder of its own "
                   "(--workdir)";
        break;
    // Without a working lock nobody can tell whether a second station runs, so this is a warning
    // and not a problem: a single station is not hindered by it.
    case StationLock::Outcome::Failed:
        f.status = Status::Warning;
        f.found = stationDir + " cannot be locked (" + lock.error() + "): a second station there would not be refused";
        f.remedy = "keep the station folder on a local file system";
        break;
    }
    return f;
}

Report runStationCheck(const CheckInputs& inputs, AudioBackend& audio, IniStorage& storage)
{
    // The adapters come first and the lock last, yet the remedy for a held adapter points to the
    // "station folder" line; that name must stay the subject in checkStationLock.
    Report report = checkAdapters(inputs.adapters, inputs.probe);
    if (std::optional<Finding> roles = checkAdapterRoles(inputs.adapters))
        report.push_back(std::move(*roles));
    report.push_back(checkSoundOutput(audio, storedSoundDevice(storage, joinPath(inputs.stationDir, "Config.ini"))));
    // The loop keeps the returned report alive until it ends, so its findings can be moved out one
    // by one.
    for (Finding& f : checkSettingsFile(storage, inputs.stationDir))
        report.push_back(std::move(f));
    for (Finding& f : checkJournalFolder(inputs.stationDir, inputs.now))
        report.push_back(std::move(f));
    report.push_back(checkManual(HelpLocator(inputs.help)));
    report.push_back(checkStationLock(inputs.stationDir));
    return report;
}

} // namespace darvent::station_check
