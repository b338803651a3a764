// The playlist: the full paths of the message files in message-number order (the hidden
// list) and the numbered display lines the operator sees built from them.
#pragma once

#include <string>
#include <vector>

namespace darvent {

class Playlist {
public:
    int size() const { return static_cast<int>(m_paths.size()); }
    bool empty() const { return m_paths.empty(); }
    // Empty for a position outside the list.
    std::string path(int position) const;
    const std::vector<std::string>& paths() const { return m_paths; }

    void append(const std::string& path) { m_paths.push_back(path); }
    void removeAt(int position);
    void clear() { m_paths.clear(); }

    // "k - name" for every entry, k = 1, 2, ...
    std::vector<std::string> lines() const;

    // "<number> - <display name>".
    static std::string line(int number, const std::string& path);
    // The file name after the last path separator, extension included; the whole path when
    // there is none. Backslashes count as separators too, so paths kept from Windows
    // installations show their file name.
    static std::string displayName(const std::string& path);

private:
    std::vector<std::string> m_paths;
};

} // namespace darvent
