/*
 * Keeps a settings file as a list of sections holding their raw lines, so that lines nobody
 * changes go back out with the same text. Parsing splits the bytes into a nameless prelude and one
 * entry per header, then builds two indexes: folded section name to position, and folded key to
 * line number. Lookups bring the UTF-8 name to the same folded Windows-1251 form, go through both
 * indexes and cut the value out of the raw line on each read. Writing and erasing change the lines
 * and must leave the indexes matching, because these hold positions.
 */
#include "core/config/ini_document.h"

#include "core/common/cp1251.h"

namespace darvent {

// The result is a view into the argument and lives no longer than it. LF is not in the set because
// parsing has already split the lines there.
std::string_view trimIniBlanks(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

namespace {

bool isQuote(char c) { return c == '"' || c == '\''; }

// The value as a read returns it: trimmed, one pair of matching quotes removed, cut short.
std::string_view readForm(std::string_view raw)
{
    std::string_view v = trimIniBlanks(raw);
    // The length test keeps a lone quote as a value of its own. Blanks inside the quotes survive
    // because nothing is trimmed afterwards: ` " a " ` reads as ` a `. The cut comes last, so the
    // removed quotes do not count towards the limit.
    if (v.size() >= 2 && isQuote(v.front()) && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.size() > IniDocument::kMaxValueLength)
        v = v.substr(0, IniDocument::kMaxValueLength);
    return v;
}

// A section header's name, or nothing for any other line.
std::optional<std::string_view> headerName(std::string_view line)
{
    const std::string_view t = trimIniBlanks(line);
    if (t.empty() || t.front() != '[')
        return std::nullopt;
    std::string_view name = t.substr(1);
    // Text after the bracket is ignored and a missing bracket takes the rest of the line: "[ Main
    // ] x" and "[Main" both give "Main". "[]" is still a header, with an empty name.
    const auto close = name.find(']');
    if (close != std::string_view::npos)
        name = name.substr(0, close);
    return trimIniBlanks(name);
}

struct KeyLine {
    std::string_view name;
    std::string_view value; // raw, after "="
};

// Splits at the first "=", so "a=b=c" is the key "a" with the value "b=c". Both views point into
// the line and end with it.
std::optional<KeyLine> keyLine(std::string_view line)
{
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = trimIniBlanks(line.substr(0, eq));
    if (name.empty())
        return std::nullopt;
    return KeyLine{name, line.substr(eq + 1)};
}

} // namespace

// A name as lookups compare it: in the file's code page, trimmed, without letter case.
std::string IniDocument::nameKey(std::string_view utf8) { return fold(trimIniBlanks(cp1251::fromUtf8(utf8))); }

// Lowers letters by byte value, independent of the process locale. Latin and the main Cyrillic
// range lie 0x20 below their small forms (0xC0 becomes 0xE0); the remaining Cyrillic capitals have
// no common offset and are paired one by one. Other bytes stay as they are.
std::string IniDocument::fold(std::string_view cp1251)
{
    std::string out(cp1251);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        unsigned char l = c;
        if (c >= 'A' && c <= 'Z')
            l = static_cast<unsigned char>(c + 0x20);
        else if (c >= 0xC0 && c <= 0xDF) // А ... Я
            l = static_cast<unsigned char>(c + 0x20);
        else {
            switch (c) {
            case 0x80:
                l = 0x90;
                break; // Ђ
            case 0x81:
                l = 0x83;
                break; // Ѓ
            case 0x8A:
                l = 0x9A;
                break; // Љ
            case 0x8C:
                l = 0x9C;
                break; // Њ
            case 0x8D:
                l = 0x9D;
                break; // Ќ
            case 0x8E:
                l = 0x9E;
                break; // Ћ
            case 0x8F:
                l = 0x9F;
                break; // Џ
            case 0xA1:
                l = 0xA2;
                break; // Ў
            case 0xA3:
                l = 0xBC;
                break; // Ј
            case 0xA5:
                l = 0xB4;
                break; // Ґ
            case 0xA8:
                l = 0xB8;
                break; // Ё
            case 0xAA:
                l = 0xBA;
                break; // Є
            case 0xAF:
                l = 0xBF;
                break; // Ї
            case 0xB2:
                l = 0xB3;
                break; // І
            case 0xBD:
                l = 0xBE;
                break; // Ѕ
            default:
                break;
            }
        }
        ch = static_cast<char>(l);
    }
    return out;
}

// Builds the key index afresh from the lines. The prelude gets none, so a key line before the
// first header is kept in the file but never found by a lookup.
void IniDocument::indexKeys(Section& section)
{
    section.keys.clear();
    if (section.prelude)
        return;
    for (std::size_t i = 0; i < section.lines.size(); ++i)
        if (const auto k = keyLine(section.lines[i]))
            section.keys.emplace(fold(k->name), i); // keeps the first occurrence
}

// Needed after sections are removed, because later ones move down. As emplace does not overwrite,
// a repeated name stays bound to its first section.
void IniDocument::rebuildSectionIndex()
{
    m_index.clear();
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        if (!m_sections[i].prelude)
            m_index.emplace(m_sections[i].folded, i);
}

IniDocument IniDocument::parse(std::string_view bytes)
{
    IniDocument doc;
    Section prelude;
    prelude.prelude = true;
    // The prelude is added even for empty input, so there is a section to take lines before any
    // header has been seen.
    doc.m_sections.push_back(std::move(prelude));
    std::size_t at = 0;
    while (at < bytes.size()) {
        auto end = bytes.find('\n', at);
        std::string_view line = bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // Stopping at the end of the bytes means a final LF adds no empty line: "a\r\n" gives one
        // line, "a".
        at = end == std::string_view::npos ? bytes.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (const auto name = headerName(line)) {
            Section s;
            s.header = std::string(line);
            s.folded = fold(*name);
            doc.m_sections.push_back(std::move(s));
            continue;
        }
        doc.m_sections.back().lines.emplace_back(line);
    }
    for (auto& s : doc.m_sections)
        indexKeys(s);
    doc.rebuildSectionIndex();
    return doc;
}

// Repeated sections come out in their places, and a last line that had no line end gains one.
std::string IniDocument::serialize() const
{
    std::string out;
    for (const auto& s : m_sections) {
        if (!s.prelude) {
            out += s.header;
            out += "\r\n";
        }
        for (const auto& line : s.lines) {
            out += line;
            out += "\r\n";
        }
    }
    return out;
}

// Expects a name already folded. The pointer holds only until the list of sections changes.
const IniDocument::Section* IniDocument::find(std::string_view foldedName) const
{
    const auto it = m_index.find(std::string(foldedName));
    return it == m_index.end() ? nullptr : &m_sections[it->second];
}

bool IniDocument::hasSection(std::string_view section) const { return find(nameKey(section)) != nullptr; }

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    const Section* s = find(nameKey(section));
    if (!s)
        return std::nullopt;
    const auto it = s->keys.find(nameKey(key));
    if (it == s->keys.end())
        return std::nullopt;
    // The index lists only lines that parsed as key lines, so the result needs no check. Cutting
    // to length happens before the conversion to UTF-8, while a character is one byte, so none is
    // split.
    return cp1251::toUtf8(readForm(keyLine(s->lines[it->second])->value));
}

// The fallback stands in for an absent key only; a key present with an empty value returns the
// empty string.
std::string IniDocument::value(std::string_view section, std::string_view key, std::string_view fallback) const
{
    auto v = value(section, key);
    return v ? std::move(*v) : std::string(fallback);
}

void IniDocument::write(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string sectionBytes = cp1251::fromUtf8(section);
    const std::string keyBytes = cp1251::fromUtf8(key);
    std::string valueBytes = cp1251::fromUtf8(value);
    // Done before the quoting test, since a replaced line break can leave a blank at the end:
    // "a\n" becomes "a " and then needs quotes. A value already in quotes gets a second pair, of
    // which a read removes the outer one.
    for (char& c : valueBytes)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    if (readForm(valueBytes) != valueBytes)
        valueBytes = '"' + valueBytes + '"';

    const std::string folded = fold(trimIniBlanks(sectionBytes));
    auto it = m_index.find(folded);
    if (it == m_index.end()) {
        // A new section goes to the end, after a blank line when the file has content.
        bool hasContent = false;
        for (const auto& s : m_sections)
            hasContent = hasContent || !s.prelude || !s.lines.empty();
        if (hasContent) {
            auto& last = m_sections.back().lines;
            // A section with only its header also gets the blank line; a last line that is already
            // blank is not doubled. The line is appended to the previous section, so its key
            // positions stay valid.
            if (last.empty() ? !m_sections.back().prelude : !trimIniBlanks(last.back()).empty())
                last.emplace_back();
        }
        Section s;
        s.header = "[" + std::string(trimIniBlanks(sectionBytes)) + "]";
        s.folded = folded;
        m_sections.push_back(std::move(s));
        it = m_index.emplace(folded, m_sections.size() - 1).first;
    }
    // Taken only now, because adding a section above may move the whole list in memory.
    Section& s = m_sections[it->second];
    const std::string foldedKey = fold(trimIniBlanks(keyBytes));
    const auto k = s.keys.find(foldedKey);
    if (k != s.keys.end()) {
        // Blanks around the name go: "  Key = 1" becomes "Key=2". The line keeps its position and
        // name, so the index needs no change.
        std::string& line = s.lines[k->second];
        const std::string spelt(keyLine(line)->name);
        line = spelt + "=" + valueBytes;
        return;
    }
    // After the last non-blank line, so blank lines before the next header stay there.
    std::size_t pos = s.lines.size();
    while (pos > 0 && trimIniBlanks(s.lines[pos - 1]).empty())
        --pos;
    s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(pos),
                   std::string(trimIniBlanks(keyBytes)) + "=" + valueBytes);
    // With blank lines after the new one the section is indexed again; at the very end one added
    // entry is enough.
    if (pos != s.lines.size() - 1) {
        indexKeys(s);
    } else {
        s.keys.emplace(foldedKey, pos);
    }
}

void IniDocument::eraseSection(std::string_view section)
{
    const std::string folded = nameKey(section);
    // The prelude's folded name is empty too, so without the first test an empty section name
    // would remove it.
    std::erase_if(m_sections, [&](const Section& s) { return !s.prelude && s.folded == folded; });
    rebuildSectionIndex();
}

// A section that occurs twice is listed twice. Stored headers all begin with "[", so the name is
// there to take.
std::vector<std::string> IniDocument::sectionNames() const
{
    std::vector<std::string> out;
    for (const auto& s : m_sections)
        if (!s.prelude)
            out.push_back(cp1251::toUtf8(*headerName(s.header)));
    return out;
}

std::vector<std::string> IniDocument::keyNames(std::string_view section) const
{
    std::vector<std::string> out;
    const Section* s = find(nameKey(section));
    if (!s)
        return out;
    // Goes through the lines, not the index, to keep file order; a repeated key is therefore
    // listed each time, although reads use its first line.
    for (const auto& line : s->lines)
        if (const auto k = keyLine(line))
            out.push_back(cp1251::toUtf8(k->name));
    return out;
}

} // namespace darvent
