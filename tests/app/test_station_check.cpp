// darvent-station --check on fake adapter lists, fake audio back ends and real folders: what
// each line says, which status it gets and which remedy it names, and that the check changes
// nothing in the station folder.
#include "app/station_check.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/common/cp1251.h"
#include "core/fake_audio_backend.h"
#include "core/small_disk.h"
#include "platform/process/station_lock.h"
#include "platform/state/adapter_role_file.h"
#include "support/other_station_lock.h"

namespace darvent::station_check {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SysClock = std::chrono::system_clock;

// Exercises the station check section by section and then as a whole report, comparing the status,
// wording and remedy of its findings. Opening a device is replaced by a lookup from path to errno,
// and sound by a fake whose outcome is set before the call, while settings, journals and locks are
// checked in real folders under /tmp. Table rows set up their state, run one check and compare the
// Report. Where file permissions decide the answer, the check runs in a forked child and its
// findings return as text. Fakes and files must be prepared before the check is called.
class TempFolder {
public:
    TempFolder()
    {
        // A writable array, not a pointer to a literal: mkdtemp overwrites the six X in place.
        char pattern[] = "/tmp/station-check-XXXXXX";
        // The pointer returned leads into pattern, which dies with the constructor, so the name is
        // copied into a path here.
        m_path = ::mkdtemp(pattern);
    }
    ~TempFolder()
    {
        // The error_code overloads are used because an exception leaving a destructor would end
        // the whole test run.
        std::error_code ec;
        // Tests take rights away from files and folders, and remove_all could not empty such a
        // folder. The iterator enters a directory only at increment, so the rights are added
        // before it is opened. The top folder is not visited itself: a test that narrows its
        // permissions must leave the owner's rights on it.
        for (fs::recursive_directory_iterator it(m_path, ec), end; !ec && it != end; it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }

private:
    fs::path m_path;
};

// Relative paths of everything below folder, for comparing a tree before and after a check. It
// compares names only, not contents or times. A directory that cannot be opened throws, so the
// caller must have read access.
std::vector<std::string> listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).string());
    // Directory iteration has no defined order; without the sort two listings of the same tree
    // could differ.
    std::sort(names.begin(), names.end());
    return names;
}

// Last written `age` before `now`, on the file system's clock.
void setAge(const fs::path& file, SysClock::time_point now, SysClock::duration age)
{
    // The two clocks may count from different epochs, so only a duration is carried between them.
    // If now was taken 2 s ago and age is 3 h 5 min, sinceNow is 3 h 5 min 2 s, and that much
    // before the file clock's present is exactly age before now.
    const auto sinceNow = SysClock::now() - now + age;
    fs::last_write_time(file, fs::file_time_type::clock::now() -
                                  std::chrono::duration_cast<fs::file_time_type::duration>(sinceNow));
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs a check as an operator would: run by root, in a child process that has given root up
// for nobody, so that permissions stop it; the findings come back through a pipe. Nothing
// when that child cannot be had.
std::optional<Report> unprivileged(const std::function<Report()>& check)
{
    // An ordinary user is already stopped by permissions, so the check runs in this process
    // without a fork.
    if (::geteuid() != 0)
        return check();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::nullopt;
    // The child works on a copy of the memory, so references captured by check stay valid in it,
    // but nothing it changes there reaches the parent. The pipe carries the findings and the exit
    // code tells whether they are complete.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The order is fixed: once setuid has given root up, the process may no longer change its
        // groups. Were a group kept, it could still open files the check is expected to be
        // refused. The child leaves through _exit so that the test framework's exit handlers and
        // buffered output do not run a second time.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        // One record per finding: status as a number, subject, found and remedy, parted by \x1f
        // and ended by \x1e. Nothing is escaped, so the texts must not contain these two bytes.
        std::string text;
        for (const Finding& f : check())
            text += std::to_string(static_cast<int>(f.status)) + '\x1f' + f.subject + '\x1f' + f.found + '\x1f' +
                    f.remedy + '\x1e';
        // A pipe may take only part of the text in one write, so the rest is sent from where the
        // last one stopped.
        for (std::size_t sent = 0; sent < text.size();) {
            const ssize_t n = ::write(pipeEnds[1], text.data() + sent, text.size() - sent);
            if (n <= 0)
                ::_exit(4);
            sent += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    // The pipe is read to its end before waitpid. The other way round, a report larger than the
    // pipe's buffer would leave the child blocked in write and the parent waiting for it for good.
    // The end is seen only because the parent has closed its own write end.
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    // A failed fork arrives here too: with no writer left the read ended at once, and child is
    // negative. A child that could not drop root or send everything has a nonzero exit code, so
    // half a report is not taken for a whole one.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    Report report;
    std::size_t start = 0;
    // Each turn takes one record, up to its \x1e. Empty text gives an empty Report, which differs
    // from nullopt: the check ran and found nothing to say.
    for (std::size_t end; (end = text.find('\x1e', start)) != std::string::npos; start = end + 1) {
        std::vector<std::string> fields;
        std::size_t from = start;
        // The bound keeps the search inside this record, as the next \x1f may belong to the
        // following one. npos is the largest size_t, so it also fails the comparison and ends the
        // loop in the last record. Three separators give three fields here, and the fourth is
        // added after the loop, even when it is empty.
        for (std::size_t cut; (cut = text.find('\x1f', from)) < end; from = cut + 1)
            fields.push_back(text.substr(from, cut - from));
        fields.push_back(text.substr(from, end - from));
        if (fields.size() != 4)
            return std::nullopt;
        report.push_back({static_cast<Status>(std::stoi(fields[0])), fields[1], fields[2], fields[3]});
    }
    return report;
}

// --- adapters -------------------------------------------------------------------------------

DeviceProbe probeFrom(std::map<std::string, int> errors, std::vector<std::string>* asked = nullptr)
{
    // The probe owns its copy of the error map, but asked is a bare pointer: the vector must
    // outlive the probe. Paths are recorded in call order, which lets a test prove both which
    // devices were opened and in what sequence. A path missing from the map answers 0, meaning
    // that it opens.
    return [errors = std::move(errors), asked](const std::string& path) {
        if (asked)
            asked->push_back(path);
        const auto it = errors.find(path);
        return it == errors.end() ? 0 : it->second;
    };
}

// The input has the modem first and ttyUSB10 ahead of ttyUSB2, so neither keeping the given order
// nor comparing names as plain text, where "ttyUSB10" sorts before "ttyUSB2", would pass. A third
// adapter is reported as unused but remains Ok.
TEST(StationCheckAdapters, TakesTheStationsOrderAndNamesTheProductOfEach)
{
    // udev lists in no order; the station's own order puts ttyUSB2 before ttyUSB10 and every
    // ttyUSB before a modem.
    const std::vector<TtyAdapterEntry> listed = {
        {"ttyACM0", "/dev/ttyACM0", "Modem"},
        {"ttyUSB10", "/dev/ttyUSB10", "FT232R USB UART"},
        {"ttyUSB2", "/dev/ttyUSB2", ""},
    };
    std::vector<std::string> asked;
    const Report report = checkAdapters({listed, false}, probeFrom({}, &asked));
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0].subject, "controller link");
    EXPECT_TRUE(contains(report[0].found, "/dev/ttyUSB2 (no product string, no identity)")) << report[0].found;
    EXPECT_EQ(report[1].subject, "ModBus line");
    EXPECT_TRUE(contains(report[1].found, "/dev/ttyUSB10 (FT232R USB UART, no identity)")) << report[1].found;
    EXPECT_EQ(report[2].subject, "adapter 3");
    EXPECT_TRUE(contains(report[2].found, "/dev/ttyACM0 (Modem, no identity) is not used")) << report[2].found;
    for (const Finding& f : report)
        EXPECT_EQ(f.status, Status::Ok) << formatFinding(f);
    // Only the two adapters the station uses are opened.
    EXPECT_EQ(asked, (std::vector<std::string>{"/dev/ttyUSB2", "/dev/ttyUSB10"}));

    // The same order as the driver the station opens them with.
    TtyAdapterDriver driver([&] { return listed; });
    // The check and the driver each order the list by themselves; comparing both guards against
    // the check naming one adapter while the station opens another. Where the product string is
    // empty the driver describes the adapter by its device name, hence "ttyUSB2" below.
    const auto descriptions = driver.listAdapters();
    ASSERT_TRUE(descriptions);
    ASSERT_EQ(descriptions->size(), 3u);
    EXPECT_EQ((*descriptions)[0].description, "ttyUSB2");
    EXPECT_EQ((*descriptions)[1].description, "FT232R USB UART");
}

// Only ttyUSB0 gets the error of the row; ttyUSB1 is absent from the map and opens. That shows
// that a refused adapter neither changes the other line's finding nor makes the station's order
// skip to the next device.
TEST(StationCheckAdapters, EachRefusalGetsItsOwnRemedy)
{
    const struct {
        int error;
        Status status;
        const char* found;
        const char* remedy;
    } cases[] = {
        {0, Status::Ok, "opens for reading and writing", ""},
        {EACCES, Status::Problem,
         "/dev/ttyUSB0 (USB-RS485, no identity): by kernel order (nothing remembered); no "
         "permission to open it",
         "sudo usermod -aG dialout $USER"},
        {EPERM, Status::Problem, "no permission to open it", "60-darvent-station-serial.rules"},
        {EBUSY, Status::Problem, "held by another program", "fuser -v /dev/ttyUSB0"},
        {ENOENT, Status::Problem, "not there", "plug the adapter in again"},
        {EIO, Status::Problem, "cannot be opened", "dmesg"},
    };
    for (const auto& c : cases) {
        // The errno is printed with any failure inside the loop, which is the only way to tell the
        // rows apart.
        SCOPED_TRACE(c.error);
        const Report report =
            checkAdapters({{{"ttyUSB0", "/dev/ttyUSB0", "USB-RS485"}, {"ttyUSB1", "/dev/ttyUSB1", "USB-RS485"}}, false},
                          probeFrom({{"/dev/ttyUSB0", c.error}}));
        ASSERT_EQ(report.size(), 2u);
        EXPECT_EQ(report[0].status, c.status);
        EXPECT_TRUE(contains(report[0].found, c.found)) << report[0].found;
        EXPECT_TRUE(contains(report[0].remedy, c.remedy)) << report[0].remedy;
        // A remedy must be there exactly when something is wrong: an Ok line with advice fails as
        // much as a problem without any.
        EXPECT_EQ(report[0].remedy.empty(), c.status == Status::Ok);
        EXPECT_EQ(report[1].status, Status::Ok);
        EXPECT_EQ(exitStatus(report), c.status == Status::Problem ? 1 : 0);
    }
}

// With no adapter at all there is one problem for both lines rather than one each. With a single
// adapter the controller link takes it and the ModBus line is only a warning, so the exit status
// remains 0: only problems raise it to 1.
TEST(StationCheckAdapters, NoAdapterIsAProblemAndOneLeavesTheModbusLineClosed)
{
    const Report none = checkAdapters({}, probeFrom({}));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].status, Status::Problem);
    EXPECT_TRUE(contains(none[0].found, "no USB serial adapter")) << none[0].found;
    EXPECT_TRUE(contains(none[0].remedy, "--controller-port")) << none[0].remedy;
    EXPECT_EQ(exitStatus(none), 1);

    const Report one = checkAdapters({{{"ttyUSB0", "/dev/ttyUSB0", "USB-RS485"}}, false}, probeFrom({}));
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].status, Status::Ok);
    EXPECT_EQ(one[1].subject, "ModBus line");
    EXPECT_EQ(one[1].status, Status::Warning);
    EXPECT_EQ(exitStatus(one), 0);
}

// Position decides the role of a named device: the first is the controller link, the second the
// ModBus line. Plain text order would put /dev/pts/10 before /dev/pts/9, so sorting the names that
// way would be caught by the recorded probe order.
TEST(StationCheckAdapters, NamedDevicesKeepTheCommandLinesOrder)
{
    std::vector<std::string> asked;
    const Report report = checkAdapters(namedAdapters({"/dev/pts/9", "/dev/pts/10"}), probeFrom({}, &asked));
    ASSERT_EQ(report.size(), 2u);
    EXPECT_TRUE(contains(report[0].found, "/dev/pts/9: named by --controller-port")) << report[0].found;
    EXPECT_TRUE(contains(report[1].found, "/dev/pts/10: named by --modbus-port")) << report[1].found;
    EXPECT_EQ(asked, (std::vector<std::string>{"/dev/pts/9", "/dev/pts/10"}));

    // One name still gives two findings, the second for the ModBus line without a device. For a
    // named device ENOENT calls for another name on the command line, not for plugging an adapter
    // in as it does for a listed one.
    const Report missing = checkAdapters(namedAdapters({"/dev/pts/9"}), probeFrom({{"/dev/pts/9", ENOENT}}));
    EXPECT_EQ(missing[0].status, Status::Problem);
    EXPECT_TRUE(contains(missing[0].remedy, "name a device that exists")) << missing[0].remedy;
    EXPECT_TRUE(contains(missing[1].remedy, "--modbus-port")) << missing[1].remedy;
}

// The controller link and the ModBus line on one device would read each other's answers.
TEST(StationCheckAdapters, OneDeviceNamedForBothLinesIsAProblem)
{
    TempFolder folder;
    const fs::path link = folder.path() / "ttyLink";
    fs::create_symlink("/dev/null", link);
    // A link to a link: both have to be followed down to the device before they can be compared.
    const fs::path linkToLink = folder.path() / "ttyLink2";
    fs::create_symlink(link, linkToLink);
    // The first row has equal strings and must be flagged whether or not such a device exists on
    // the test machine. The link rows differ as text and need resolving. The last row holds two
    // distinct devices of the same sort, so being character devices alone must not count as being
    // the same.
    const struct {
        const char* name;
        std::vector<std::string> ports;
        bool same;
    } cases[] = {
        {"the same path", {"/dev/ttyUSB7", "/dev/ttyUSB7"}, true},
        {"a link to the other", {"/dev/null", link.string()}, true},
        {"two links to one device", {link.string(), linkToLink.string()}, true},
        {"two devices", {"/dev/null", "/dev/zero"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every path opens according to this probe, so a nonzero exit status can only come from
        // the comparison of the two devices.
        const Report report = checkAdapters(namedAdapters(c.ports), probeFrom({}));
        const bool flagged = std::any_of(report.begin(), report.end(), [](const Finding& f) {
            return f.status == Status::Problem && contains(f.found, "are the same device");
        });
        EXPECT_EQ(flagged, c.same);
        EXPECT_EQ(exitStatus(report), c.same ? 1 : 0);
    }
}

// Each line is named with the adapter that serves it and why, as the station decides it.
TEST(StationCheckAdapters, NamesEachLinesAdapterAndWhy)
{
    // Adapter a carries the higher ttyUSB number yet is remembered for the controller link. Kernel
    // order and memory therefore give opposite answers, and each expected line shows which of them
    // decided.
    const TtyAdapterEntry a{"ttyUSB1", "/dev/ttyUSB1", "FT232R USB UART", "FTDI_FT232R_USB_UART_A12345XY",
                            "pci-0000:00:14.0-usb-0:2:1.0"};
    const TtyAdapterEntry b{"ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART", "FTDI_FT232R_USB_UART_B777",
                            "pci-0000:00:14.0-usb-0:1:1.0"};
    const std::string aText = "(FT232R USB UART, FTDI_FT232R_USB_UART_A12345XY)";
    const std::string bText = "(FT232R USB UART, FTDI_FT232R_USB_UART_B777)";
    const RememberedRoles aThenB{"FTDI_FT232R_USB_UART_A12345XY", "FTDI_FT232R_USB_UART_B777"};
    const std::string opens = "; opens for reading and writing";
    const std::string path = "/home/op/.local/state/darvent-station/srv-darvent/adapters";
    // In the replacement row b keeps the ModBus line by memory, which leaves ttyUSB2 as the only
    // candidate for the controller link. In the row with b alone, b is not moved over, because it
    // is remembered for the other line; the controller link stays closed and is a problem. The
    // clones share one serial number, so their USB ports serve as identity: port 2 is remembered
    // first, and ttyUSB1 gets the controller link.
    const struct {
        const char* name;
        std::vector<TtyAdapterEntry> entries;
        std::optional<RememberedRoles> remembered;
        // Whole formatted lines, including the padding that makes "ok" as wide as "PROBLEM", so a
        // change in the output format fails here as well.
        std::vector<std::string> lines;
    } cases[] = {
        {"remembered, in swapped kernel order",
         {b, a},
         aThenB,
         {"ok      controller link: /dev/ttyUSB1 " + aText + ": remembered from an earlier run" + opens,
          "ok      ModBus line: /dev/ttyUSB0 " + bText + ": remembered from an earlier run" + opens}},
        {"nothing remembered",
         {a, b},
         std::nullopt,
         {"ok      controller link: /dev/ttyUSB0 " + bText + ": by kernel order (nothing remembered)" + opens,
          "ok      ModBus line: /dev/ttyUSB1 " + aText + ": by kernel order (nothing remembered)" + opens}},
        {"the same adapter on another USB port",
         {b, {"ttyUSB7", "/dev/ttyUSB7", a.description, a.serial, "pci-0000:00:14.0-usb-0:4:1.0"}},
         aThenB,
         {"ok      controller link: /dev/ttyUSB7 " + aText + ": remembered from an earlier run" + opens,
          "ok      ModBus line: /dev/ttyUSB0 " + bText + ": remembered from an earlier run" + opens}},
        {"the controller's adapter replaced by a new one",
         {b, {"ttyUSB2", "/dev/ttyUSB2", "CP2102", "Silicon_Labs_CP2102_0001", "usb-0:3:1.0"}},
         aThenB,
         {"ok      controller link: /dev/ttyUSB2 (CP2102, Silicon_Labs_CP2102_0001): by kernel order (the adapter "
          "remembered for it, FTDI_FT232R_USB_UART_A12345XY, is not connected)" +
              opens,
          "ok      ModBus line: /dev/ttyUSB0 " + bText + ": remembered from an earlier run" + opens}},
        {"the controller's adapter missing, nothing new",
         {b},
         aThenB,
         {"PROBLEM controller link: the adapter remembered for it (FTDI_FT232R_USB_UART_A12345XY) is not connected "
          "and no new adapter is there to take its place, so the controller link stays closed. To do: plug that "
          "adapter in again, or plug in another one; to hand its role to an adapter the station remembers for the "
          "other line, delete " +
              path + " to let the kernel order decide again",
          "ok      ModBus line: /dev/ttyUSB0 " + bText + ": remembered from an earlier run" + opens}},
        {"clones sharing a serial number, remembered by their USB ports",
         {{"ttyUSB0", "/dev/ttyUSB0", "USB Serial", "1a86_USB_Serial", "usb-0:1:1.0"},
          {"ttyUSB1", "/dev/ttyUSB1", "USB Serial", "1a86_USB_Serial", "usb-0:2:1.0"}},
         RememberedRoles{"usb-0:2:1.0", "usb-0:1:1.0"},
         {"ok      controller link: /dev/ttyUSB1 (USB Serial, usb-0:2:1.0): remembered from an earlier run" + opens,
          "ok      ModBus line: /dev/ttyUSB0 (USB Serial, usb-0:1:1.0): remembered from an earlier run" + opens}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdapterSource source{c.entries, false, {path, c.remembered}};
        std::vector<std::string> lines;
        for (const Finding& f : checkAdapters(source, probeFrom({})))
            lines.push_back(formatFinding(f));
        // Comparing the complete vectors also catches an additional, missing or reordered finding,
        // which a search for text parts would let through.
        EXPECT_EQ(lines, c.lines);
    }
    // Named devices keep the command line's roles whatever is remembered.
    AdapterSource named = namedAdapters({"/dev/ttyUSB0", "/dev/ttyUSB1"});
    // The record is put in by hand, so that a remembered assignment is really present and has to
    // be ignored.
    named.roles = {path, aThenB};
    const Report report = checkAdapters(named, probeFrom({}));
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(formatFinding(report[0]), "ok      controller link: /dev/ttyUSB0: named by --controller-port" + opens);
    EXPECT_EQ(formatFinding(report[1]), "ok      ModBus line: /dev/ttyUSB1: named by --modbus-port" + opens);
    // With devices named on the command line the memory decides nothing, so there is no finding
    // about it at all.
    EXPECT_FALSE(checkAdapterRoles(named).has_value());
}

TEST(StationCheckAdapters, SaysWhereTheRolesAreRememberedAndWritesNothing)
{
    TempFolder folder;
    const fs::path state = folder.path() / "state" / "srv-darvent";
    // The rows share one folder and depend on their order: the second needs the state folder still
    // absent, the third creates it by saving, and the fourth replaces the file that the third
    // wrote.
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::optional<std::string> stateFolder;
        Status status;
        std::string found;
    } cases[] = {
        {"no state folder", [] {}, std::nullopt, Status::Warning, "no state folder"},
        {"nothing yet", [] {}, state.string(), Status::Ok,
         "nothing remembered yet; the station writes " + (state / "adapters").string()},
        {"remembered",
         [&] {
             AdapterRoleFile(state.string()).save({"A", "B"});
         },
         state.string(), Status::Ok, "remembered in " + (state / "adapters").string()},
        {"unreadable",
         [&] {
             // A directory under the record's name cannot be read as a file by any user, root
             // included, so this row needs no drop of privileges.
             fs::remove(state / "adapters");
             fs::create_directory(state / "adapters");
         },
         state.string(), Status::Warning, "the remembered roles cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Taken after prepare, so that only the check's own effect is measured. A folder's write
        // time moves when an entry is added, removed or renamed in it, which would betray a
        // temporary file even if it was deleted again.
        const bool there = fs::exists(state);
        const auto before = there ? fs::last_write_time(state) : fs::file_time_type{};
        AdapterSource source;
        // Reading and judging are separate steps: readRoleRecord looks at the disk, and
        // checkAdapterRoles turns the record it is handed into a finding.
        source.roles = readRoleRecord(c.stateFolder);
        const std::optional<Finding> finding = checkAdapterRoles(source);
        ASSERT_TRUE(finding.has_value());
        EXPECT_EQ(finding->subject, "adapter roles");
        EXPECT_EQ(finding->status, c.status);
        EXPECT_TRUE(contains(finding->found, c.found)) << finding->found;
        // A look only: no folder is made, nothing in it changes.
        ASSERT_EQ(fs::exists(state), there);
        if (there) {
            EXPECT_EQ(fs::last_write_time(state), before);
        }
    }
    // The directory left by the last row is still in place: a record that cannot be read yields no
    // roles, just like one that does not exist. It is empty, so the plain remove below can clear
    // the name for the save that follows.
    EXPECT_EQ(readRoleRecord(state.string()).remembered, std::nullopt);
    fs::remove(state / "adapters");
    AdapterRoleFile(state.string()).save({"A", "B"});
    EXPECT_EQ(readRoleRecord(state.string()).remembered, (RememberedRoles{"A", "B"}));
}

// Runs the real probe that the fakes above stand for: it returns the errno of a failed open, or 0
// once the device was opened.
TEST(StationCheckAdapters, OpenAndCloseTellsTheSystemsAnswer)
{
    TempFolder folder;
    EXPECT_EQ(openAndClose((folder.path() / "missing").string()), ENOENT);
    EXPECT_EQ(openAndClose("/dev/null"), 0);
}

// --- sound output -------------------------------------------------------------------------

std::int64_t noTime() { return 0; }

// An output that opened must be released exactly once, and one whose initialisation failed must
// not be released at all. The fake is made anew for each row, so its counters start from zero.
TEST(StationCheckSound, OpensTheOutputAndClosesItAgain)
{
    const struct {
        AudioInitResult result;
        Status status;
        const char* found;
    } cases[] = {
        {AudioInitResult::Ok, Status::Ok, "the system's default output opens"},
        {AudioInitResult::InitFailed, Status::Problem, "Ошибка инициализация аудио"},
        {AudioInitResult::WrongVersion, Status::Problem, "SDL2_mixer"},
    };
    for (const auto& c : cases) {
        FakeAudioBackend audio(noTime);
        audio.initResult = c.result;
        const Finding f = checkSoundOutput(audio, "");
        EXPECT_EQ(f.status, c.status);
        EXPECT_TRUE(contains(f.found, c.found)) << f.found;
        EXPECT_EQ(audio.inits, 1);
        EXPECT_EQ(audio.releases, c.result == AudioInitResult::Ok ? 1 : 0);
        EXPECT_EQ(f.remedy.empty(), c.status == Status::Ok);
    }
}

TEST(StationCheckSound, NamesTheOutputConfigIniChooses)
{
    TempFolder folder;
    DiskIniStorage storage;
    const std::string config = (folder.path() / "Config.ini").string();
    // A file that does not exist is no error here: the answer is the same as when no output is
    // chosen.
    EXPECT_EQ(storedSoundDevice(storage, config), "");
    // The stream is a temporary, closed and flushed at the end of this statement, so the read
    // below sees the whole file. The key stands in its own section after another one, which proves
    // that sections are told apart.
    std::ofstream(config) << "[Volue]\r\ntrackbar1.position=5\r\n[SoundOutput]\r\nDevice=USB Audio CODEC\r\n";
    EXPECT_EQ(storedSoundDevice(storage, config), "USB Audio CODEC");
}

// The chosen output is first looked up among the listed ones and then opened by name; if either
// fails, the default is tried. A working default makes that a warning, a failing one a problem.
// The opened column shows the path taken: an unlisted name is not tried at all, while a refused
// one is tried and followed by the default.
TEST(StationCheckSound, TheStoredOutputOpensByNameOrTheDefaultStandsInAsAtStart)
{
    const struct {
        const char* stored;
        bool listed;
        bool refused;
        AudioInitResult defaultResult;
        Status status;
        const char* found;
        std::vector<std::string> opened;
    } cases[] = {
        {"",
         true,
         false,
         AudioInitResult::Ok,
         Status::Ok,
         "the system's default output opens (Config.ini chooses none)",
         {""}},
        {"USB Audio CODEC",
         true,
         false,
         AudioInitResult::Ok,
         Status::Ok,
         "output \"USB Audio CODEC\" chosen in Config.ini opens",
         {"USB Audio CODEC"}},
        {"USB Audio CODEC",
         false,
         false,
         AudioInitResult::Ok,
         Status::Warning,
         "output \"USB Audio CODEC\" chosen in Config.ini is not among the system's outputs (\"HDMI\"); the station "
         "plays on the system's default output",
         {""}},
        {"USB Audio CODEC",
         true,
         true,
         AudioInitResult::Ok,
         Status::Warning,
         "output \"USB Audio CODEC\" chosen in Config.ini does not open; the station plays on the system's default",
         {"USB Audio CODEC", ""}},
        {"USB Audio CODEC",
         false,
         false,
         AudioInitResult::InitFailed,
         Status::Problem,
         "the system's default output does not open (output \"USB Audio CODEC\" chosen in Config.ini is not among",
         {}},
    };
    for (const auto& c : cases) {
        FakeAudioBackend audio(noTime);
        // One other output is present in every row, so the warning about an unlisted name has
        // something to quote.
        audio.devices = {"HDMI"};
        if (c.listed && *c.stored)
            audio.devices.push_back(c.stored);
        if (c.refused)
            audio.refusedDevices.insert(c.stored);
        audio.initResult = c.defaultResult;
        const Finding f = checkSoundOutput(audio, c.stored);
        EXPECT_EQ(f.status, c.status) << c.stored << " " << f.found;
        EXPECT_TRUE(contains(f.found, c.found)) << f.found;
        // The recorded opens are compared only where the default works; for the row with a failing
        // default the verdict and its text are what counts.
        if (c.defaultResult == AudioInitResult::Ok) {
            EXPECT_EQ(audio.opened, c.opened) << f.found;
        }
        EXPECT_EQ(f.remedy.empty(), c.status == Status::Ok);
        // The sound output feeds the amplifier: its input is what must be connected.
        if (c.status == Status::Warning) {
            EXPECT_TRUE(contains(f.remedy, "amplifier's input")) << f.remedy;
            EXPECT_FALSE(contains(f.remedy, "amplifier's output")) << f.remedy;
        }
    }
}

// --- Config.ini ---------------------------------------------------------------------------

std::string demoConfig()
{
    // Binary mode keeps the \r\n line ends and the original bytes, both of which later helpers and
    // the encoding tests depend on. An unreadable file gives an empty string.
    std::ifstream in(DARVENT_DEMO_CONFIG, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The demo's file with one key's line replaced.
std::string withValue(std::string text, const std::string& key, const std::string& value)
{
    // The leading line break and the closing "=" make the match exact: "file1" does not hit
    // "file10=", nor "Count" a longer key ending in it. The first match in the file is taken,
    // whatever its section.
    const std::string head = "\n" + key + "=";
    const auto at = text.find(head);
    if (at == std::string::npos)
        return text + "\r\n"; // the caller's expectation then fails on the verdict
    // The value runs up to the \r, which stays in place. For "\nCount=7\r" found at 100, head is 7
    // long, the value starts at 107 and end is 108, so one character is replaced.
    const auto end = text.find('\r', at + head.size());
    return text.replace(at + head.size(), end - at - head.size(), value);
}

TEST(StationCheckSettings, SaysWhetherConfigIniLoadsAndWhichKeyStopsIt)
{
    const std::string demo = demoConfig();
    ASSERT_FALSE(demo.empty());
    // Each damaged row spoils a single value, so the finding must name that very key. An absent
    // file and an empty one differ: the first means defaults, the second is a problem that names a
    // missing key.
    const struct {
        const char* name;
        std::optional<std::string> file; // nothing: no Config.ini
        Status status;
        std::string found;
    } cases[] = {
        {"absent", std::nullopt, Status::Ok, "is absent: the station starts with its defaults"},
        {"the demo's file", demo, Status::Ok, "Config.ini loads"},
        {"a number that is none", withValue(demo, "SetTimeDelLogs", "thirty"), Status::Problem,
         "'thirty' is not a valid integer value; Значение \"thirty\" не является целым числом.; Файл: "},
        {"a flag that is none", withValue(demo, "Control_ZB3", "yes"), Status::Problem,
         "Секция [Control], ключ Control_ZB3"},
        {"a scenario step", withValue(demo, "ScriptStep3_2_KC", "x"), Status::Problem, "ключ ScriptStep3_2_KC"},
        {"an empty file", std::string(), Status::Problem, "ключ SetTimeDelLogs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.file)
            std::ofstream(folder.path() / "Config.ini", std::ios::binary) << *c.file;
        DiskIniStorage storage;
        const Report report = checkSettingsFile(storage, folder.str());
        ASSERT_FALSE(report.empty());
        EXPECT_EQ(report[0].subject, "settings");
        EXPECT_EQ(report[0].status, c.status);
        EXPECT_TRUE(contains(report[0].found, c.found)) << report[0].found;
        EXPECT_EQ(report[0].remedy.empty(), c.status == Status::Ok);
        // The full path is expected in every row, even where no file exists, so the reader knows
        // which folder was examined.
        EXPECT_TRUE(contains(report[0].found, (folder.path() / "Config.ini").string())) << report[0].found;
    }
}

// Playlist names are relative and must be resolved from the station folder, not from the directory
// the test runs in. Count limits the list to two entries, one present and one not. The present
// file holds a single byte, so the check is about existence and not about playable content.
TEST(StationCheckSettings, NamesMissingPlaylistFilesFromTheStationFolder)
{
    TempFolder folder;
    fs::create_directories(folder.path() / "messages");
    std::ofstream(folder.path() / "messages" / "here.mp3") << "x";
    std::ofstream(folder.path() / "Config.ini", std::ios::binary) << withValue(
        withValue(withValue(demoConfig(), "Count", "2"), "file1", "messages/here.mp3"), "file2", "messages/gone.mp3");
    DiskIniStorage storage;
    const Report report = checkSettingsFile(storage, folder.str());
    ASSERT_EQ(report.size(), 3u) << formatFinding(report[0]);
    EXPECT_EQ(report[0].status, Status::Ok);
    EXPECT_EQ(report[1].subject, "settings encoding");
    EXPECT_EQ(report[2].subject, "playlist");
    EXPECT_EQ(report[2].status, Status::Warning);
    EXPECT_TRUE(contains(report[2].found, "1 message file is missing")) << report[2].found;
    EXPECT_TRUE(contains(report[2].found, "\"messages/gone.mp3\"")) << report[2].found;
    EXPECT_FALSE(contains(report[2].found, "here.mp3")) << report[2].found;
}

TEST(StationCheckSettings, UnreadableFileIsNamedWithTheSystemsReason)
{
    TempFolder folder;
    fs::permissions(folder.path(), fs::perms::all); // reachable for the unprivileged check
    std::ofstream(folder.path() / "Config.ini") << demoConfig();
    // With no rights left even the owner is refused, so the test gives the same answer when an
    // ordinary user runs it without a fork.
    fs::permissions(folder.path() / "Config.ini", fs::perms::none);
    const std::optional<Report> checked = unprivileged([&] {
        DiskIniStorage storage;
        return checkSettingsFile(storage, folder.str());
    });
    if (!checked)
        GTEST_SKIP() << "no unprivileged process to be had: permissions do not stop root";
    // The first finding is the verdict on the file itself; the system's own reason must survive
    // into its text.
    const Report& report = *checked;
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0].status, Status::Problem);
    EXPECT_TRUE(contains(report[0].found, "cannot be read (Permission denied)")) << report[0].found;
}

// Whatever stands under the name Config.ini, the whole check ends, and says what it is.
TEST(StationCheckSettings, OddFilesUnderTheNameAreProblemsAndNothingHangs)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& config)> make;
        const char* found;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder, not a file"},
        {"a FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, "is a FIFO, not a file"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "is a character device, not a file"},
        {"a file too large",
         [](const fs::path& p) {
             // Resizing extends the file without writing its content, so on common Linux file
             // systems the row costs hardly any disk space. One byte over the limit tests the
             // boundary itself.
             std::ofstream(p, std::ios::binary) << "[Volue]\r\n";
             fs::resize_file(p, kMaxSettingsFileBytes + 1);
         },
         "more than the 4 MiB a settings file may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path config = folder.path() / "Config.ini";
        c.make(config);
        CheckInputs inputs;
        inputs.stationDir = folder.str();
        inputs.adapters = namedAdapters({"/dev/null"});
        inputs.probe = probeFrom({});
        inputs.help = {folder.str(), "", ""};
        FakeAudioBackend audio(noTime);
        DiskIniStorage storage;
        // The check runs on its own thread so that a hang can be timed. Without launch::async the
        // work might be deferred, and wait_for would then return at once without having run
        // anything.
        auto checking = std::async(std::launch::async, [&] { return runStationCheck(inputs, audio, storage); });
        if (checking.wait_for(20s) != std::future_status::ready) {
            // A check blocked on the FIFO is let go, so the test ends and says so.
            const int writer = ::open(config.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            ADD_FAILURE() << "the check did not end";
            // The thread uses inputs, audio and storage of this turn by reference, so it must have
            // ended before the loop goes on and destroys them.
            checking.wait();
            continue;
        }
        const Report report = checking.get();
        // The full run reports on adapters and sound as well, so the line is looked up by subject
        // instead of relying on a position.
        const auto settings =
            std::find_if(report.begin(), report.end(), [](const Finding& f) { return f.subject == "settings"; });
        ASSERT_NE(settings, report.end());
        EXPECT_EQ(settings->status, Status::Problem);
        EXPECT_TRUE(contains(settings->found, c.found)) << settings->found;
        EXPECT_FALSE(settings->remedy.empty());
        EXPECT_EQ(exitStatus(report), 1);
    }
}

TEST(StationCheckSettings, NamesTheEncodingItFound)
{
    const std::string demo = demoConfig();
    // The same text is stored in both encodings, so only its bytes differ. The last row adds a
    // character with no Windows-1251 form under its own section and key: the file still loads, and
    // the warning has to say where the loss would happen.
    const struct {
        const char* name;
        std::string file;
        Status status;
        std::string found;
    } cases[] = {
        {"Windows-1251", demo, Status::Ok, "Windows-1251"},
        {"UTF-8", cp1251::toUtf8(demo), Status::Ok, "UTF-8 (will be saved as Windows-1251)"},
        {"UTF-8 with a character Windows-1251 lacks", cp1251::toUtf8(demo) + "[Заметки]\r\nзнак=🙂\r\n",
         Status::Warning,
         "UTF-8 (will be saved as Windows-1251); characters Windows-1251 has no form for become \"?\" at the next "
         "save in [Заметки] знак"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::ofstream(folder.path() / "Config.ini", std::ios::binary) << c.file;
        DiskIniStorage storage;
        const Report report = checkSettingsFile(storage, folder.str());
        ASSERT_GE(report.size(), 2u);
        EXPECT_EQ(report[0].status, Status::Ok) << report[0].found;
        EXPECT_EQ(report[1].subject, "settings encoding");
        EXPECT_EQ(report[1].status, c.status);
        EXPECT_EQ(report[1].found, c.found);
    }
}

// On a file system mounted read-only nothing is to be chowned: the check says what it is.
TEST(StationCheckSettings, ReadOnlyFileSystemIsNamedAndNoOwnershipAdvised)
{
    // A private small file system is needed because a read-only mount refuses root too, unlike
    // permission bits; that is why no child process is used here. Without the right to mount, the
    // test is skipped.
    SmallDisk disk(1024 * 1024);
    if (!disk.ok())
        GTEST_SKIP() << disk.whyNot();
    const fs::path station = disk.path() / "station";
    fs::create_directories(station / "Logs Recording");
    std::ofstream(station / "Config.ini", std::ios::binary) << demoConfig();
    // Folder and settings file were made beforehand, as nothing can be created after this step.
    // The remount changes the existing mount in place and keeps its contents.
    if (::mount("tmpfs", disk.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        GTEST_SKIP() << "cannot remount read-only: " << std::strerror(errno);
    DiskIniStorage storage;
    Report report = checkSettingsFile(storage, station.string());
    for (Finding& f : checkJournalFolder(station.string(), SysClock::now()))
        report.push_back(std::move(f));
    // A missing line comes back as a made-up Finding with the subject "absent", so that the
    // expectations below fail with a readable text instead of reading past the end of the report.
    const auto find = [&](const char* subject) {
        const auto it =
            std::find_if(report.begin(), report.end(), [&](const Finding& f) { return f.subject == subject; });
        return it == report.end() ? Finding{Status::Ok, "absent", "", ""} : *it;
    };
    const Finding save = find("settings save");
    EXPECT_EQ(save.status, Status::Warning);
    EXPECT_TRUE(contains(save.found, "Read-only file system")) << save.found;
    const Finding journal = find("journal folder");
    EXPECT_EQ(journal.status, Status::Problem);
    for (const Finding& f : {save, journal}) {
        EXPECT_TRUE(contains(f.remedy, "mounted read-only")) << f.remedy;
        EXPECT_FALSE(contains(f.remedy, "chown")) << f.remedy;
        EXPECT_FALSE(contains(f.remedy, "chmod")) << f.remedy;
    }
    EXPECT_EQ(find("settings").status, Status::Ok); // it still loads
}

TEST(StationCheckSettings, AFolderWhereConfigIniCannotBeSavedIsAWarning)
{
    TempFolder folder;
    std::ofstream(folder.path() / "Config.ini", std::ios::binary) << demoConfig();
    // Readable but not writable for its owner and for others, so loading succeeds and only saving
    // is refused.
    fs::permissions(folder.path() / "Config.ini", fs::perms::owner_read | fs::perms::others_read);
    // Others may enter and list the folder but create nothing in it, so the unprivileged child
    // cannot get round the read-only file by writing a new one beside it.
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const std::optional<Report> checked = unprivileged([&] {
        DiskIniStorage storage;
        return checkSettingsFile(storage, folder.str());
    });
    if (!checked)
        GTEST_SKIP() << "no unprivileged process to be had: permissions do not stop root";
    const auto save =
        std::find_if(checked->begin(), checked->end(), [](const Finding& f) { return f.subject == "settings save"; });
    ASSERT_NE(save, checked->end());
    EXPECT_EQ(save->status, Status::Warning);
    EXPECT_TRUE(contains(save->found, "cannot be saved")) << save->found;
    EXPECT_TRUE(contains(save->remedy, "chown")) << save->remedy;
    // A station that cannot save its settings can still start, so this stays a warning and the
    // exit status 0.
    EXPECT_EQ(exitStatus(*checked), 0);
}

// --- journal folder -----------------------------------------------------------------------

struct JournalCase {
    const char* name;
    std::function<void(const fs::path& station, SysClock::time_point now)> prepare;
    // True where the refusal comes from permission bits, which root would pass: such a row is
    // checked through unprivileged().
    bool needsPermissions;
    std::vector<std::pair<std::string, Status>> lines; // subject, status
    // Runs parallel to lines: entry i is searched for in finding i, so it needs at least as many
    // entries.
    std::vector<std::string> found;                    // parts of the findings, in order
};

TEST(StationCheckJournal, ReportsTheFolderItsDiskAndItsJournals)
{
    // One instant serves both the file times and the check, so the ages in the texts do not depend
    // on how long the test takes.
    const SysClock::time_point now = SysClock::now();
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    const JournalCase cases[] = {
        {"no folder yet",
         [](const fs::path&, SysClock::time_point) {},
         false,
         {{"journal folder", Status::Ok}, {"journal disk", Status::Ok}},
         {"does not exist yet; the station makes it at start", "free on the disk of"}},
        {"station folder that does not exist yet",
         [](const fs::path& station, SysClock::time_point) { fs::remove(station); },
         false,
         {{"journal folder", Status::Ok}, {"journal disk", Status::Ok}},
         {"does not exist yet; the station makes it at start", "free on the disk of /tmp"}},
        {"empty folder",
         [](const fs::path& station, SysClock::time_point) { fs::create_directory(station / "Logs Recording"); },
         false,
         {{"journal folder", Status::Ok}, {"journal disk", Status::Ok}, {"journal files", Status::Ok}},
         {"Logs Recording is writable", "free", "none yet"}},
        {"journals of several ages",
         [](const fs::path& station, SysClock::time_point at) {
             const fs::path logs = station / "Logs Recording";
             fs::create_directory(logs);
             // Ages are cut down to whole units: 13 days and 1 hour reads as 13 days, 3 hours and
             // 5 minutes as 3 hours. notes.txt is by far the oldest but is no journal by its name,
             // so the count is 3 and it is not named as the oldest.
             const std::pair<const char*, SysClock::duration> files[] = {
                 {"журнал от 01-12-2026 создан в 8-00-00.log", 13 * 24h + 1h},
                 {"журнал от 14-12-2026 создан в 8-00-00.log", 3h + 5min},
                 {"журнал от 10-12-2026 создан в 8-00-00.log", 4 * 24h},
                 {"notes.txt", 400 * 24h},
             };
             for (const auto& [name, age] : files) {
                 std::ofstream(logs / name) << "[line]\r\n";
                 // The time is set after the stream has been closed, since writing the content
                 // would move it to the present again.
                 setAge(logs / name, at, age);
             }
         },
         false,
         {{"journal folder", Status::Ok}, {"journal disk", Status::Ok}, {"journal files", Status::Ok}},
         {"is writable", "free",
          "3 files; oldest last written 13 days ago (журнал от 01-12-2026 создан в 8-00-00.log), newest 3 hours "
          "ago (журнал от 14-12-2026 создан в 8-00-00.log)"}},
        {"a file where the folder should be",
         [](const fs::path& station, SysClock::time_point) { std::ofstream(station / "Logs Recording") << "x"; },
         false,
         {{"journal folder", Status::Problem}, {"journal disk", Status::Ok}},
         {"Logs Recording is not a folder", "free"}},
        {"unwritable folder",
         [readOnly](const fs::path& station, SysClock::time_point) {
             // The folder must exist before its rights are narrowed.
             fs::create_directory(station / "Logs Recording");
             fs::permissions(station / "Logs Recording", readOnly);
         },
         true,
         {{"journal folder", Status::Problem}, {"journal disk", Status::Ok}, {"journal files", Status::Ok}},
         {"is not writable (Permission denied)", "free", "none yet"}},
        {"no folder in an unwritable station folder",
         [readOnly](const fs::path& station, SysClock::time_point) { fs::permissions(station, readOnly); },
         true,
         {{"journal folder", Status::Problem}, {"journal disk", Status::Ok}},
         {"does not exist and cannot be made in", "free"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        fs::permissions(folder.path(), fs::perms::all); // reachable for the unprivileged check
        const fs::path station = folder.path() / "station";
        fs::create_directory(station);
        c.prepare(station, now);
        // Recorded after prepare, because one row removes the station folder; for that row the
        // check must not bring it back.
        const bool stationThere = fs::exists(station);
        const std::vector<std::string> before = stationThere ? listing(station) : std::vector<std::string>{};

        // Permissions stop an operator, not root.
        const std::optional<Report> checked =
            c.needsPermissions ? unprivileged([&] { return checkJournalFolder(station.string(), now); })
                               : checkJournalFolder(station.string(), now);
        if (!checked) {
            ADD_FAILURE() << "no unprivileged process to be had for a case that needs permissions";
            continue;
        }
        const Report& report = *checked;

        // The sizes must agree before the loop, which uses one index for the report and for both
        // expectation lists.
        ASSERT_EQ(report.size(), c.lines.size());
        for (std::size_t i = 0; i < report.size(); ++i) {
            EXPECT_EQ(report[i].subject, c.lines[i].first);
            EXPECT_EQ(report[i].status, c.lines[i].second) << formatFinding(report[i]);
            EXPECT_EQ(report[i].remedy.empty(), report[i].status == Status::Ok) << formatFinding(report[i]);
            EXPECT_TRUE(contains(report[i].found, c.found[i])) << report[i].found;
        }
        // The check leaves the station folder as it found it, and makes none.
        EXPECT_EQ(fs::exists(station), stationThere);
        if (stationThere) {
            // The owner's rights are restored before the tree is read again and later deleted. The
            // names are not affected by this, so the comparison remains valid.
            fs::permissions(station, fs::perms::owner_all, fs::perm_options::add);
            EXPECT_EQ(listing(station), before);
        }
    }
}

// A full disk still lets an empty file be made: the folder must not pass as writable.
TEST(StationCheckJournal, NoFreeSpaceIsAProblem)
{
    SmallDisk disk(64 * 1024);
    if (!disk.ok())
        GTEST_SKIP() << disk.whyNot();
    const fs::path station = disk.path() / "station";
    fs::create_directories(station / "Logs Recording");
    {
        // The stream lives in its own block so that it is flushed and closed before the free space
        // is measured.
        std::ofstream filler(disk.path() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Writes 4096 bytes at a time until the stream reports a failure, which is how the full
        // disk shows itself; the loop needs no body.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            ;
    }
    struct statvfs info {};
    ASSERT_EQ(::statvfs(station.c_str(), &info), 0);
    // f_bavail counts the blocks an ordinary user may still take. If some are left, the condition
    // under test does not exist, and the test is skipped rather than failed.
    if (info.f_bavail != 0)
        GTEST_SKIP() << "the small disk kept free blocks";
    const Report report = checkJournalFolder(station.string(), SysClock::now());
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report[0].subject, "journal folder");
    EXPECT_EQ(report[0].status, Status::Problem);
    // The folder's line must be a problem of its own, not only the disk's: creating an empty file
    // there proves nothing about room for journal data.
    EXPECT_FALSE(contains(report[0].found, "is writable")) << report[0].found;
    EXPECT_EQ(report[1].subject, "journal disk");
    EXPECT_EQ(report[1].status, Status::Problem);
    EXPECT_TRUE(contains(report[1].found, "no space free")) << report[1].found;
}

TEST(StationCheckJournal, LowFreeSpaceIsAWarning)
{
    TempFolder folder;
    fs::create_directory(folder.path() / "Logs Recording");
    // The third argument is the free space below which the disk line warns. With 1 any disk that
    // has space left passes, and with UINT64_MAX none can reach it, so both outcomes come about on
    // any test machine. Index 1 is the disk line, after the folder's.
    const Report plenty = checkJournalFolder(folder.str(), SysClock::now(), 1);
    EXPECT_EQ(plenty[1].status, Status::Ok);
    const Report low = checkJournalFolder(folder.str(), SysClock::now(), UINT64_MAX);
    EXPECT_EQ(low[1].status, Status::Warning);
    EXPECT_TRUE(contains(low[1].found, "(less than ")) << low[1].found;
    EXPECT_EQ(exitStatus(low), 0);
}

// --- manual and lock ----------------------------------------------------------------------

TEST(StationCheckManual, NamesTheFileTheStationWouldShowOrWhereItLooked)
{
    // The station folder is searched before the program's folder. The first lookup pretends that
    // the manual exists in the second place and at the install path; getting the former proves
    // that the install path comes later. No real file is touched, since the existence test is
    // passed in.
    const HelpLocations places{"/srv/station", "/opt/bin", ""};
    const Finding found = checkManual(HelpLocator(places, [](const std::string& p) {
        return p == "/opt/bin/Help/HelpDarvent.mht" || p == HelpLocator::kInstallPath;
    }));
    EXPECT_EQ(found.status, Status::Ok);
    EXPECT_EQ(found.found, "/opt/bin/Help/HelpDarvent.mht");

    const Finding missing = checkManual(HelpLocator(places, [](const std::string&) { return false; }));
    EXPECT_EQ(missing.status, Status::Warning);
    EXPECT_TRUE(contains(missing.found, "/srv/station/Help/HelpDarvent.mht, /opt/bin/Help/HelpDarvent.mht"))
        << missing.found;
    EXPECT_FALSE(missing.remedy.empty());
}

TEST(StationCheckLock, AnotherProcessHoldingTheFolderIsAProblemAndTheCheckHoldsNothing)
{
    TempFolder folder;
    // A folder that does not exist cannot be held by another station, so it counts as free.
    EXPECT_EQ(checkStationLock((folder.path() / "missing").string()).status, Status::Ok);
    // The check lets the lock go: a station can take it right after.
    EXPECT_EQ(checkStationLock(folder.str()).status, Status::Ok);
    // The lock object is a temporary and ends with this statement, which leaves the folder free
    // for the other holder below.
    EXPECT_EQ(StationLock::take(folder.str()).outcome(), StationLock::Outcome::Held);

    OtherStationLock holder(folder.str());
    ASSERT_TRUE(holder.holds());

    const Finding held = checkStationLock(folder.str());
    EXPECT_EQ(held.status, Status::Problem);
    EXPECT_EQ(held.found, "another station runs in " + folder.str());
    EXPECT_TRUE(contains(held.remedy, "--workdir")) << held.remedy;

    // The holder is killed rather than asked to let go: a station that died must not leave its
    // folder looking occupied.
    ASSERT_TRUE(holder.kill());
    EXPECT_EQ(checkStationLock(folder.str()).status, Status::Ok);
}

// --- the whole report ---------------------------------------------------------------------

TEST(StationCheckReport, LinesComeInTheirOrderAndTheExitStatusFollowsTheProblems)
{
    TempFolder folder;
    CheckInputs inputs;
    inputs.stationDir = folder.str();
    inputs.adapters = {{{"ttyUSB1", "/dev/ttyUSB1", "B"}, {"ttyUSB0", "/dev/ttyUSB0", "A"}}, false};
    inputs.probe = probeFrom({});
    inputs.help = {folder.str(), "", ""};
    // Count=0 leaves the playlist empty, so no playlist line appears. The chosen output is not
    // among the fake's devices, which lets the sound line prove that the full run reads the choice
    // from this file.
    std::ofstream(folder.path() / "Config.ini", std::ios::binary)
        << withValue(demoConfig(), "Count", "0") << "[SoundOutput]\r\nDevice=Speakers\r\n";
    FakeAudioBackend audio(noTime);
    DiskIniStorage storage;

    const Report report = runStationCheck(inputs, audio, storage);
    std::vector<std::string> subjects;
    for (const Finding& f : report)
        subjects.push_back(f.subject);
    // The positions used below rest on this list. The "settings save" line is absent, since this
    // folder can be written to.
    EXPECT_EQ(subjects, (std::vector<std::string>{"controller link", "ModBus line", "adapter roles", "sound output",
                                                  "settings", "settings encoding", "journal folder", "journal disk",
                                                  "manual", "station folder"}));
    EXPECT_TRUE(contains(report[3].found, "\"Speakers\" chosen in Config.ini is not among")) << report[3].found;
    EXPECT_EQ(report[2].status, Status::Warning); // no state folder given
    EXPECT_EQ(report[3].status, Status::Warning);
    EXPECT_EQ(report[8].status, Status::Warning); // no manual where this station looks
    // Four kinds of shortcoming may stand in a report as warnings without turning the exit status
    // to 1; here roles, sound and manual do.
    EXPECT_EQ(exitStatus(report), 0);
    EXPECT_EQ(formatFinding(report[0]), "ok      controller link: /dev/ttyUSB0 (A, no identity): by kernel order "
                                        "(nothing remembered); opens for reading and writing");

    // Only the audio result changes between the two runs, so the new exit status can be laid to
    // the sound output alone. Folder, inputs and fake are reused, which also shows that the check
    // can be run twice over the same state.
    audio.initResult = AudioInitResult::InitFailed;
    const Report failing = runStationCheck(inputs, audio, storage);
    EXPECT_EQ(exitStatus(failing), 1);
    EXPECT_TRUE(contains(formatFinding(failing[3]), "PROBLEM sound output: ")) << formatFinding(failing[3]);
    EXPECT_TRUE(contains(formatFinding(failing[3]), ". To do: check aplay -l")) << formatFinding(failing[3]);
}

} // namespace
} // namespace darvent::station_check
