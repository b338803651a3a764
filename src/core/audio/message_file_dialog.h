// The file dialog `OpenDialog1` of the playlist menu: several files at once, in the order
// the operator chose them.
#pragma once

#include <string>
#include <vector>

namespace darvent {

class MessageFileDialog {
public:
    virtual ~MessageFileDialog() = default;
    // Empty when the operator cancels. `filterName` describes `pattern` ("mp3", "*.mp3").
    virtual std::vector<std::string> chooseFiles(const std::string& title, const std::string& filterName,
                                                 const std::string& pattern) = 0;
};

} // namespace darvent
