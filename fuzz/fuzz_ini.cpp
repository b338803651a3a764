// Fuzz target for the settings file reader: any bytes parse; writing the parsed file back
// and parsing it again changes nothing; every value reads within its length limit; a key
// written reads back exactly and leaves the other keys alone; and a settings load over the
// bytes, with every key bound, ends without crashing and within the file's own size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/core/settings_fakes.h"
#include "core/common/cp1251.h"
#include "core/config/ini_document.h"
#include "core/config/settings_job.h"
#include "core/timing/timer_table.h"

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_ini: %s\n", what);
    std::abort();
}

// A section or key name from input bytes, in an alphabet that is always a valid name.
std::string nameFrom(const std::uint8_t* p, std::size_t n)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.";
    std::string out = "n";
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(alphabet[p[i] % (sizeof alphabet - 1)]);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace darvent;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    IniDocument doc = IniDocument::parse(bytes);
    const std::string once = doc.serialize();
    const IniDocument again = IniDocument::parse(once);
    if (again.serialize() != once)
        fail("writing a parsed file back is not stable");
    for (const auto& section : doc.sectionNames()) {
        for (const auto& key : doc.keyNames(section)) {
            const auto v = doc.value(section, key);
            if (v != again.value(section, key))
                fail("a value reads differently after writing the file back");
            if (v && cp1251::fromUtf8(*v).size() > IniDocument::kMaxValueLength)
                fail("a value longer than the read limit");
        }
    }

    // A write of a value taken from the input: it reads back as the code page holds it.
    if (size >= 4) {
        const std::size_t nameLength = 1 + data[0] % 8;
        const std::size_t valueAt = std::min(size, 1 + 2 * nameLength);
        const std::string section = nameFrom(data + 1, std::min(nameLength, size - 1));
        const std::string key = nameFrom(data + 1 + std::min(nameLength, size - 1) / 2, nameLength / 2);
        const std::string value(bytes.substr(valueAt, 3000));
        std::vector<std::pair<std::string, std::optional<std::string>>> others;
        for (const auto& s : doc.sectionNames())
            for (const auto& k : doc.keyNames(s))
                others.emplace_back(s + "\n" + k, doc.value(s, k));
        doc.write(section, key, value);
        std::string stored = cp1251::fromUtf8(value);
        for (char& c : stored)
            if (c == '\r' || c == '\n' || c == '\0')
                c = ' ';
        stored = cp1251::toUtf8(stored.substr(0, IniDocument::kMaxValueLength));
        const IniDocument reread = IniDocument::parse(doc.serialize());
        if (reread.value(section, key) != stored)
            fail("a written value does not read back");
        for (const auto& [where, v] : others) {
            const auto cut = where.find('\n');
            const std::string s = where.substr(0, cut), k = where.substr(cut + 1);
            const bool same = IniDocument::sameName(s, section) && IniDocument::sameName(k, key);
            if (!same && reread.value(s, k) != v)
                fail("a write changed another key");
        }
        doc.eraseSection(section);
        if (doc.hasSection(section))
            fail("an erased section is still there");
    }

    // A whole settings load over the bytes, unpaced.
    ManualScheduler scheduler;
    scheduler.createStationTimers();
    FileDialogs dialogs;
    MemoryIniStorage storage;
    storage.files["/f.ini"] = std::string(bytes);
    FakeClock clock;
    SettingsRegistry registry;
    SettingsModel model;
    model.bindTo(registry);
    SettingsJob job(
        {scheduler, dialogs, storage, clock, RegionalFormats::russian(), [](const std::string&) { return true; }},
        registry);
    job.setPaced(false);
    bool ended = false;
    job.start(SettingsJob::Kind::Load, "/f.ini", [&](bool) { ended = true; });
    if (!ended || job.busy())
        fail("an unpaced load did not end");
    if (model.playlist.size() > size)
        fail("the playlist grew beyond the file's entries");
    return 0;
}
