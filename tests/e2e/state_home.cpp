// Every station these tests start keeps its run record and adapter roles in a state folder of
// the test process's own, never in the home folder of whoever runs the tests.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct TestStateHome {
    std::filesystem::path folder;
    TestStateHome()
    {
        folder = std::filesystem::temp_directory_path() / ("darvent-e2e-state-" + std::to_string(getpid()));
        setenv("XDG_STATE_HOME", folder.c_str(), 1);
    }
    ~TestStateHome()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const TestStateHome kStateHome;

} // namespace
