// The playlist: the full paths of the message files in message-number order (the hidden
// list), whether each file was found when last looked for, and the numbered display lines the
// operator sees built from them.
#pragma once

#include <string>
#include <vector>

namespace darvent {

class Playlist {
public:
    // Appended to the display line of an entry whose file was not there when last looked for.
    static constexpr const char* kMissingMark = " (отсутствует)";

    int size() const { return static_cast<int>(m_paths.size()); }
    bool empty() const { return m_paths.empty(); }
    // Empty for a position outside the list.
    std::string path(int position) const;
    const std::vector<std::string>& paths() const { return m_paths; }

    // An entry keeps its place (its message number) whether its file is there or not: a
    // share mounted late must not renumber the messages the scenarios choose.
    void append(const std::string& path, bool missing = false);
    void removeAt(int position);
    void clear();

    // False for a position outside the list.
    bool missing(int position) const;
    // One mark per entry, in playlist order.
    const std::vector<bool>& missingMarks() const { return m_missing; }
    // Marks every entry holding this path; true when a mark changed.
    bool markPath(const std::string& path, bool missing);

    // "k - name" for every entry, k = 1, 2, ..., with the missing mark where it applies.
    std::vector<std::string> lines() const;

    // "<number> - <display name>".
    static std::string line(int number, const std::string& path);
    // The file name after the last path separator, extension included; the whole path when
    // there is none. Backslashes count as separators too, so paths kept from Windows
    // installations show their file name.
    static std::string displayName(const std::string& path);

private:
    std::vector<std::string> m_paths;
    std::vector<bool> m_missing;
};

} // namespace darvent
