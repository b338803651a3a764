// The name of a station timer as a type of its own: timers are named only through the
// constants of timer_table.h, so a misspelt name does not compile.
#pragma once

#include <string>
#include <string_view>

namespace darvent {

class TimerId {
public:
    explicit constexpr TimerId(std::string_view name) : m_name(name) {}
    constexpr std::string_view name() const { return m_name; }
    std::string str() const { return std::string(m_name); }
    friend constexpr bool operator==(TimerId a, TimerId b) { return a.m_name == b.m_name; }

private:
    std::string_view m_name;
};

} // namespace darvent
