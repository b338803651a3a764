/*
 * Reads and writes one small text record by joining the state folder helpers to the role parser
 * and formatter. Problems go to the warning sink and are not thrown or returned, except by read,
 * which only reports through its error argument.
 */
#include "platform/state/adapter_role_file.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/state/state_folder.h"

namespace darvent {

AdapterRoleFile::AdapterRoleFile(std::string stateFolder, Warn warn)
    : m_folder(std::move(stateFolder)), m_warn(std::move(warn))
{
    m_path = m_folder.empty() || m_folder.back() == '/' ? m_folder + kFileName : m_folder + "/" + kFileName;
    // warn calls the sink unchecked, and an empty std::function would throw.
    if (!m_warn)
        m_warn = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
}

std::optional<RememberedRoles> AdapterRoleFile::read(std::string& error) const
{
    const std::optional<std::string> bytes = readSmallFile(m_path, kMaxBytes, error);
    if (!bytes)
        return std::nullopt;
    return parseRememberedRoles(*bytes);
}

RememberedRoles AdapterRoleFile::load()
{
    std::string error;
    const std::optional<RememberedRoles> roles = read(error);
    // A state folder that is not there or not a folder is told by the first save.
    struct stat folder {};
    // If the folder's path is a regular file, opening the record fails with ENOTDIR and sets
    // error; this check keeps load quiet then.
    const bool folderThere = ::stat(m_folder.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
    if (!roles && !error.empty() && folderThere)
        warn("darvent-station: the adapters' roles cannot be read (" + error + "); they go by kernel order");
    return roles.value_or(RememberedRoles{});
}

void AdapterRoleFile::save(const RememberedRoles& roles)
{
    std::string error;
    // The folder comes first, and a failure there skips the write, so error holds the reason of
    // the step that failed.
    if (!makeStateFolder(m_folder, error) || !writeFileAtomically(m_path, formatRememberedRoles(roles), error)) {
        if (!m_failing)
            warn("darvent-station: the adapters' roles cannot be remembered (" + error + "); the station runs on");
        m_failing = true;
        return;
    }
    // Re-arms the warning: of the saves fail, fail, succeed, fail, the first and the last are
    // told.
    m_failing = false;
}

void AdapterRoleFile::warn(const std::string& text) { m_warn(text); }

} // namespace darvent
