/*
 * Rebuilds a selector's items when the playlist length changes and drops a choice that no longer
 * fits.
 */
#include "core/audio/message_selector.h"

namespace darvent {

std::vector<std::string> messageSelectorItems(int count)
{
    std::vector<std::string> items;
    for (int k = 1; k <= count; ++k)
        items.push_back(std::to_string(k));
    return items;
}

void MessageSelectorModel::setCount(int count)
{
    items.set(messageSelectorItems(count));
    // With count 3, index 2 (item "3") stays and index 3 becomes -1.
    if (selected() >= count)
        selected.set(-1);
}

void MessageSelectorModel::clear()
{
    items.set({});
    selected.set(-1);
    missing.set({});
}

} // namespace darvent
