// Typed piece of what the operator sees (a lamp colour, a caption, a flag) with change
// notification, so the UI draws core state and core tests check it without a window.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace darvent {

template <class T>
class Property {
public:
    using Listener = std::function<void(const T&)>;

    Property() = default;
    explicit Property(T initial) : m_value(std::move(initial)) {}
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    const T& get() const { return m_value; }
    const T& operator()() const { return m_value; }

    // Listeners hear only real changes.
    void set(const T& value)
    {
        if (value == m_value)
            return;
        m_value = value;
        for (const auto& listener : m_listeners)
            listener(m_value);
    }

    void subscribe(Listener listener) { m_listeners.push_back(std::move(listener)); }

private:
    T m_value{};
    std::vector<Listener> m_listeners;
};

} // namespace darvent
