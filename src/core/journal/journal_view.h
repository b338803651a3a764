// The journal view on the settings tab: the lines appended since the program started,
// trimmed from the top by the housekeeping tick, and the warning the status strip shows while
// the file cannot take them. The UI mirrors the lines by following two counters: lines ever
// added and lines ever removed from the top.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "core/common/caption.h"
#include "core/common/property.h"

namespace darvent {

class JournalView {
public:
    // Lines now in the view, oldest first.
    const std::deque<std::string>& lines() const { return m_lines; }
    // Line number n (counted from the first line ever added) while it is in the view.
    const std::string& line(std::uint64_t n) const { return m_lines.at(static_cast<std::size_t>(n - removed.get())); }

    // Both only grow; a listener of either brings its copy up to date.
    Property<std::uint64_t> added{0};
    Property<std::uint64_t> removed{0};
    // Shown in red while lines cannot be written to the file: "Журнал не записывается: <reason>".
    Property<Caption> writeWarning{Caption{std::string(), colors::kRed, false}};

    void add(std::string line)
    {
        m_lines.push_back(std::move(line));
        added.set(added.get() + 1);
    }
    void removeFirst()
    {
        if (m_lines.empty())
            return;
        m_lines.pop_front();
        removed.set(removed.get() + 1);
    }

private:
    std::deque<std::string> m_lines;
};

} // namespace darvent
