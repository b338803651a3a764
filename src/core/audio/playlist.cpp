#include "core/audio/playlist.h"

namespace darvent {

std::string Playlist::path(int position) const
{
    if (position < 0 || position >= size())
        return {};
    return m_paths[static_cast<std::size_t>(position)];
}

void Playlist::removeAt(int position)
{
    if (position < 0 || position >= size())
        return;
    m_paths.erase(m_paths.begin() + position);
}

std::vector<std::string> Playlist::lines() const
{
    std::vector<std::string> result;
    result.reserve(m_paths.size());
    for (std::size_t i = 0; i < m_paths.size(); ++i)
        result.push_back(line(static_cast<int>(i) + 1, m_paths[i]));
    return result;
}

std::string Playlist::line(int number, const std::string& path)
{
    return std::to_string(number) + " - " + displayName(path);
}

std::string Playlist::displayName(const std::string& path)
{
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace darvent
