// Fuzz target for journal file names: whatever date and time patterns the regional
// settings hold, the name is one plain entry of the journal folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/journal/event_journal.h"

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_journal_name: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    // The first bytes choose the moment; the rest splits into the two patterns at a 0 byte.
    const darvent::LocalDateTime t{
        1990 + data[0] % 80, 1 + data[1] % 12, 1 + data[2] % 28, data[3] % 24, data[4] % 60, data[5] % 60, 0};
    const std::string rest(reinterpret_cast<const char*>(data + 6), size - 6);
    const auto split = rest.find('\0');
    darvent::RegionalFormats formats;
    formats.shortDate = rest.substr(0, split);
    formats.longTime = split == std::string::npos ? std::string() : rest.substr(split + 1);
    formats.amText = "a.m./";
    formats.pmText = "p.m.\\";
    formats.monthNames.fill("../");

    const std::string name = darvent::journalFileName(formats, t);
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".log") != 0)
        fail("name does not end in .log");
    const std::string stem = name.substr(0, name.size() - 4);
    for (char c : stem) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == '.' || c == ':' || b < 0x20)
            fail("name holds a character that leaves or breaks the folder entry");
    }
    return 0;
}
