/*
 * Builds an ordered list of paths where the manual may lie and returns the first one the predicate
 * accepts. Nothing is cached: locate() rebuilds the list and asks the predicate again at each
 * call. installedPathFor() stands apart from this and only computes a path in the form
 * HelpLocations::installedPath takes.
 */
#include "core/shell/help_locator.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "core/common/build_info.h"

namespace darvent {

namespace {

std::string helpFileIn(const std::string& folder)
{
    std::string relative = std::string("Help/") + HelpLocator::kFileName;
    // Calling back() on an empty string is undefined, so this case must leave first.
    if (folder.empty())
        return relative;
    if (folder.back() == '/')
        return folder + relative;
    return folder + "/" + relative;
}

} // namespace

HelpLocator::HelpLocator(HelpLocations locations, ExistsPredicate exists)
    : m_locations(std::move(locations)),
      m_exists(exists ? std::move(exists) : ExistsPredicate(&HelpLocator::regularFileExists))
{}

std::vector<std::string> HelpLocator::candidates() const
{
    std::vector<std::string> paths;
    paths.push_back(helpFileIn(m_locations.workDir));
    // Without this check an empty folder would yield the bare relative path, which points into the
    // current folder.
    if (!m_locations.executableDir.empty())
        paths.push_back(helpFileIn(m_locations.executableDir));
    paths.emplace_back(kInstallPath);
    paths.emplace_back(kPrimaryInstallPath);
    if (!m_locations.installedPath.empty())
        paths.push_back(m_locations.installedPath);
    return paths;
}

std::optional<std::string> HelpLocator::locate() const
{
    for (const auto& path : candidates()) {
        if (m_exists(path))
            return path;
    }
    return std::nullopt;
}

std::string HelpLocator::installedPathFor(const std::string& executableDir)
{
    if (executableDir.empty())
        return {};
    // lexically_normal() works on the text alone, so the path need not exist yet.
    const std::filesystem::path path =
        std::filesystem::path(executableDir) / build_info::kDataFromProgram / "Help" / kFileName;
    return path.lexically_normal().string();
}

bool HelpLocator::regularFileExists(const std::string& path)
{
    // With an error code a failed query returns false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace darvent
