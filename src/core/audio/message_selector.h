// A message selector of the scenario tables: a drop-down list whose items are always the
// message numbers "1" ... "n" of the playlist, and the chosen entry index (-1 = none).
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
};

// One selector as typed state, for the tables that hold them.
struct MessageSelectorModel {
    Property<std::vector<std::string>> items;
    Property<int> selected{-1};

    void setCount(int count);
    void clear();
};

} // namespace darvent
