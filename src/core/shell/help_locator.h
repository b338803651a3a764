// Where the operator manual HelpDarvent.mht is looked for: a fixed list of candidate paths,
// the first existing one wins, asked afresh at every call so a file put in place later is found.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace darvent {

struct HelpLocations {
    std::string workDir;       // the station folder; empty means the current folder
    std::string executableDir; // folder of the running program; empty skips this candidate
    std::string installedPath; // full path of the installed manual; empty skips this candidate
};

class HelpLocator {
public:
    using ExistsPredicate = std::function<bool(const std::string&)>;

    static constexpr const char* kFileName = "HelpDarvent.mht";
    static constexpr const char* kInstallPath = "/opt/SoftDarvent/Help/HelpDarvent.mht";
    static constexpr const char* kPrimaryInstallPath = "/opt/SoftDarvent_primary/Help/HelpDarvent.mht";

    // With no predicate the file system is asked (a regular file must exist).
    explicit HelpLocator(HelpLocations locations, ExistsPredicate exists = {});

    // Candidate paths in the order they are tried.
    std::vector<std::string> candidates() const;
    // The first candidate that exists now, or nothing.
    std::optional<std::string> locate() const;

    const HelpLocations& locations() const { return m_locations; }

    // Path of the installed manual for a program installed in executableDir: the data folder
    // lies beside bin/ under the same prefix. Empty for an empty executableDir.
    static std::string installedPathFor(const std::string& executableDir);
    static bool regularFileExists(const std::string& path);

private:
    HelpLocations m_locations;
    ExistsPredicate m_exists;
};

} // namespace darvent
