// The settings file in memory, with the rules of the INI layout it is stored in: sections
// and keys named without regard to letter case, the first occurrence of a name counts,
// values trimmed and freed of one pair of enclosing quotes and read up to 2047 characters.
// Lines the station does not know (other sections, other keys, comments) are kept as they
// were; the text is Windows-1251 with CR LF line ends, names and values are UTF-8 here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace darvent {

// A name or value as the file's lines hold it: blanks (space, tab, CR, VT, FF) cut from both ends.
std::string_view trimIniBlanks(std::string_view s);

class IniDocument {
public:
    // Longest value a read returns in full; longer values are cut to this many characters.
    static constexpr std::size_t kMaxValueLength = 2047;

    IniDocument() = default;
    // Any bytes parse: lines end at LF (a CR before it is dropped); a line is a section
    // header when it begins with "[", a key line when it holds "=" after a non-empty name.
    static IniDocument parse(std::string_view bytes);
    // The whole file: CR LF after every line.
    std::string serialize() const;

    bool hasSection(std::string_view section) const;
    // The value as a read finds it, or nothing when the section or key is absent.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    std::string value(std::string_view section, std::string_view key, std::string_view fallback) const;

    // Sets a key, creating its section at the end of the file when absent. A key already
    // present keeps its place and spelling; a new key follows the section's last key line.
    // The value is stored so that a read returns it exactly: line breaks become blanks, and
    // a value that trimming or quote removal would change is wrapped in double quotes.
    void write(std::string_view section, std::string_view key, std::string_view value);
    // Removes every occurrence of the section with all its lines.
    void eraseSection(std::string_view section);

    // Whether two section or key names are the same name to a lookup.
    static bool sameName(std::string_view a, std::string_view b) { return nameKey(a) == nameKey(b); }

    // Section names in file order, as the file spells them (UTF-8).
    std::vector<std::string> sectionNames() const;
    // Key names of the first occurrence of a section, in file order.
    std::vector<std::string> keyNames(std::string_view section) const;

private:
    struct Section {
        std::string header;             // the header line as the file spells it; empty for the prelude
        std::string folded;             // name compared without regard to case
        bool prelude = false;           // lines before the first header
        std::vector<std::string> lines; // raw lines after the header, without line ends
        std::unordered_map<std::string, std::size_t> keys; // folded key -> first line holding it
    };

    static std::string fold(std::string_view cp1251);
    static std::string nameKey(std::string_view utf8);
    static void indexKeys(Section& section);
    const Section* find(std::string_view foldedName) const;
    void rebuildSectionIndex();

    std::vector<Section> m_sections;
    std::unordered_map<std::string, std::size_t> m_index; // folded name -> first section
};

} // namespace darvent
