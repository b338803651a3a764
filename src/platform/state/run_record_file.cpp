/*
 * Stores the run record's bytes unread and uninterpreted, leaving folder creation, whole-file
 * replacement and the size limit to the state folder helpers.
 */
#include "platform/state/run_record_file.h"

#include "platform/state/state_folder.h"

namespace darvent {

namespace {
constexpr std::size_t kMaxRecordBytes = 64 * 1024;
}

RunRecordFile::RunRecordFile(std::string folder)
    : m_folder(std::move(folder)), m_path(m_folder.empty() ? std::string() : m_folder + "/run")
{}

std::optional<std::string> RunRecordFile::read(std::string& error)
{
    // error stays untouched here, so having no folder looks the same to the caller as having no
    // record yet.
    if (m_path.empty())
        return std::nullopt;
    return readSmallFile(m_path, kMaxRecordBytes, error);
}

bool RunRecordFile::write(const std::string& bytes, std::string& error)
{
    if (m_path.empty()) {
        error = "neither XDG_STATE_HOME nor HOME names a folder for it";
        return false;
    }
    return makeStateFolder(m_folder, error) && writeFileAtomically(m_path, bytes, error);
}

} // namespace darvent
