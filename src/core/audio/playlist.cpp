/*
 * Keeps paths and missing marks in two parallel vectors that change together, so one index serves
 * both, and builds the display lines from them on request. Positions count from 0, displayed
 * numbers from 1.
 */
#include "core/audio/playlist.h"

namespace darvent {

std::string Playlist::path(int position) const
{
    if (position < 0 || position >= size())
        return {};
    return m_paths[static_cast<std::size_t>(position)];
}

void Playlist::append(const std::string& path, bool missing)
{
    m_paths.push_back(path);
    m_missing.push_back(missing);
}

void Playlist::removeAt(int position)
{
    if (position < 0 || position >= size())
        return;
    m_paths.erase(m_paths.begin() + position);
    m_missing.erase(m_missing.begin() + position);
}

void Playlist::clear()
{
    m_paths.clear();
    m_missing.clear();
}

bool Playlist::missing(int position) const
{
    return position >= 0 && position < size() && m_missing[static_cast<std::size_t>(position)];
}

// Compares paths exactly and goes through the whole list, since one file may be entered twice; a
// mark that already has the wanted value is not a change.
bool Playlist::markPath(const std::string& path, bool missing)
{
    bool changed = false;
    for (std::size_t i = 0; i < m_paths.size(); ++i)
        if (m_paths[i] == path && m_missing[i] != missing) {
            m_missing[i] = missing;
            changed = true;
        }
    return changed;
}

std::vector<std::string> Playlist::lines() const
{
    std::vector<std::string> result;
    result.reserve(m_paths.size());
    for (std::size_t i = 0; i < m_paths.size(); ++i)
        result.push_back(line(static_cast<int>(i) + 1, m_paths[i]) + (m_missing[i] ? kMissingMark : ""));
    return result;
}

std::string Playlist::line(int number, const std::string& path)
{
    return std::to_string(number) + " - " + displayName(path);
}

std::string Playlist::displayName(const std::string& path)
{
    // For "C:\msg\a.mp3" the last separator is at 6, giving "a.mp3"; a path ending in a separator
    // gives an empty name.
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace darvent
