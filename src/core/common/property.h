// Typed piece of what the operator sees (a lamp colour, a caption, a flag) with change
// notification, so the UI draws core state and core tests check it without a window.
// A subscription lasts as long as the handle subscribe() returns.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace darvent {

namespace detail {

// The listener list of one property, shared with the handles so that a handle may
// outlive its property and a property may outlive its handles.
class ListenerRegistry {
public:
    virtual ~ListenerRegistry() = default;
    virtual void remove(std::uint64_t id) = 0;
};

} // namespace detail

// Ends its subscription when destroyed or reset. Movable, not copyable; an empty handle
// (default-constructed or moved from) ends nothing.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::ListenerRegistry> registry, std::uint64_t id)
        : m_registry(std::move(registry)), m_id(id)
    {}
    Subscription(Subscription&& other) noexcept
        : m_registry(std::move(other.m_registry)), m_id(std::exchange(other.m_id, 0))
    {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_registry = std::move(other.m_registry);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    // Ends the subscription now; the listener is not called again, even when this runs
    // inside a notification of the same property.
    void reset()
    {
        if (m_id == 0)
            return;
        if (auto registry = m_registry.lock())
            registry->remove(m_id);
        m_registry.reset();
        m_id = 0;
    }
    bool active() const { return m_id != 0 && !m_registry.expired(); }

private:
    std::weak_ptr<detail::ListenerRegistry> m_registry;
    std::uint64_t m_id = 0;
};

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

    // Listeners hear only real changes. A listener may end any subscription, its own
    // included, or subscribe anew while it runs; new listeners hear the next change.
    void set(const T& value)
    {
        if (value == m_value)
            return;
        m_value = value;
        // The snapshot keeps every listener object alive while it runs, even when its
        // handle is destroyed from inside the call. Most properties have one listener (the
        // widget that draws them) and change many times a second: that one is kept alive
        // without copying the list.
        const auto& entries = m_registry->entries;
        if (entries.size() == 1) {
            const std::shared_ptr<Entry> only = entries.front();
            if (only->active)
                only->listener(m_value);
            return;
        }
        const auto snapshot = entries;
        for (const auto& entry : snapshot)
            if (entry->active)
                entry->listener(m_value);
    }

    // Observing does not change the value, so a read-only view may subscribe.
    Subscription subscribe(Listener listener) const
    {
        auto entry = std::make_shared<Entry>(Entry{++m_registry->lastId, std::move(listener), true});
        m_registry->entries.push_back(entry);
        return Subscription(m_registry, entry->id);
    }

    std::size_t listenerCount() const { return m_registry->entries.size(); }

private:
    struct Entry {
        std::uint64_t id;
        Listener listener;
        bool active;
    };
    struct Registry final : detail::ListenerRegistry {
        std::vector<std::shared_ptr<Entry>> entries;
        std::uint64_t lastId = 0;
        void remove(std::uint64_t id) override
        {
            auto it = std::find_if(entries.begin(), entries.end(), [id](const auto& e) { return e->id == id; });
            if (it == entries.end())
                return;
            (*it)->active = false;
            entries.erase(it);
        }
    };

    T m_value{};
    std::shared_ptr<Registry> m_registry = std::make_shared<Registry>();
};

} // namespace darvent
