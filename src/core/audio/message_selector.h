// A message selector of the scenario tables: a drop-down list whose items are always the
// message numbers "1" ... "n" of the playlist, and the chosen entry index (-1 = none). A number
// whose file is missing stays an item like any other, marked so.
#pragma once

#include <string>
#include <vector>

#include "core/common/property.h"

namespace darvent {

// "1", "2", ..., "n".
std::vector<std::string> messageSelectorItems(int count);

// The selectors follow the playlist: the player tells them its length after every change.
class MessageSelectors {
public:
    virtual ~MessageSelectors() = default;
    // Every selector lists "1" ... "count" and keeps its chosen index while that index still
    // exists; a choice of a number that no longer exists becomes no choice.
    virtual void setMessageCount(int count) = 0;
    // Every item list emptied and every choice lost.
    virtual void clearMessages() = 0;
    // Which numbers name a file that was not there when last looked for (one mark per
    // number, 1 ... count): they stay listed and chosen, drawn as missing.
    virtual void setMissingMessages(const std::vector<bool>& missing) = 0;
};

// One selector as typed state, for the tables that hold them.
struct MessageSelectorModel {
    Property<std::vector<std::string>> items;
    Property<int> selected{-1};
    Property<std::vector<bool>> missing; // per item: its file was not there

    void setCount(int count);
    void clear();
};

} // namespace darvent
