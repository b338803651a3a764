// Property subscriptions: a handle ends its subscription, handles move, and ending
// subscriptions from inside a notification is safe.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/property.h"

namespace darvent {
namespace {

TEST(Property, ListenersHearRealChangesUntilTheirHandleGoes)
{
    Property<int> p{1};
    std::vector<int> heard;
    {
        Subscription s = p.subscribe([&](int v) { heard.push_back(v); });
        p.set(1); // no change, no call
        p.set(2);
        EXPECT_TRUE(s.active());
    }
    p.set(3);
    EXPECT_EQ(heard, std::vector<int>{2});
    EXPECT_EQ(p.listenerCount(), 0u);
}

TEST(Property, MovedHandleKeepsTheSubscriptionAndResetEndsIt)
{
    Property<std::string> p;
    int calls = 0;
    Subscription outer;
    {
        Subscription inner = p.subscribe([&](const std::string&) { ++calls; });
        outer = std::move(inner);
        EXPECT_FALSE(inner.active()); // NOLINT: a moved-from handle is empty by contract
    }
    p.set("a");
    EXPECT_EQ(calls, 1);
    // Assigning over a live handle ends the subscription it held.
    int otherCalls = 0;
    outer = p.subscribe([&](const std::string&) { ++otherCalls; });
    p.set("b");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(otherCalls, 1);
    outer.reset();
    outer.reset();
    p.set("c");
    EXPECT_EQ(otherCalls, 1);
    EXPECT_FALSE(outer.active());
}

TEST(Property, HandleMayOutliveItsProperty)
{
    Subscription s;
    {
        Property<int> p;
        s = p.subscribe([](int) {});
        EXPECT_TRUE(s.active());
    }
    EXPECT_FALSE(s.active());
    s.reset(); // the property is gone: nothing to do, nothing to touch
}

TEST(Property, EndingSubscriptionsDuringANotification)
{
    // Each listener ends one subscription while the value is being announced: its own,
    // one of a listener still to come, or one already called. Only live listeners are
    // called, each at most once.
    struct Case {
        const char* name;
        int firstEnds; // index of the subscription listener 0 ends
        std::vector<int> expectedCalls;
    };
    const Case cases[] = {
        {"own", 0, {1, 1, 1}},
        {"later", 2, {1, 1, 0}},
        {"middle", 1, {1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Property<int> p;
        std::vector<int> calls(3, 0);
        std::vector<std::optional<Subscription>> subs(3);
        for (int i = 0; i < 3; ++i) {
            subs[i] = p.subscribe([&, i](int) {
                ++calls[i];
                if (i == 0)
                    subs[c.firstEnds].reset(); // destroys the handle (and, for "own", the running listener's owner)
            });
        }
        p.set(7);
        EXPECT_EQ(calls, c.expectedCalls);
        p.set(8);
        std::vector<int> second = c.expectedCalls;
        for (int i = 0; i < 3; ++i)
            if (i != c.firstEnds && c.expectedCalls[i] == 1)
                ++second[i];
        EXPECT_EQ(calls, second);
    }
}

TEST(Property, OwnerDestroyedFromItsOwnListener)
{
    // The shape of a window closed by what it draws: the listener destroys the object
    // that owns its subscription and whose members it captured, as the property's only
    // listener and as one of several. The sanitizers' build sees a listener run on after
    // its object is gone.
    struct Owner {
        Subscription sub;
        std::string text = "drawn by the listener after the owner has gone";
    };
    for (const bool alone : {true, false}) {
        SCOPED_TRACE(alone ? "only listener" : "one of two");
        Property<int> p;
        auto owner = std::make_unique<Owner>();
        std::string seen;
        int laterCalls = 0;
        owner->sub = p.subscribe([&owner, &seen](int) {
            Owner* self = owner.get();
            const std::string& text = self->text;
            std::string copy = text;
            owner.reset();
            seen = copy;
        });
        Subscription later;
        if (!alone)
            later = p.subscribe([&](int) { ++laterCalls; });
        p.set(1);
        EXPECT_EQ(owner, nullptr);
        EXPECT_FALSE(seen.empty());
        EXPECT_EQ(laterCalls, alone ? 0 : 1);
        EXPECT_EQ(p.listenerCount(), alone ? 0u : 1u);
        p.set(2); // nobody left to hear it but the later listener
        EXPECT_EQ(laterCalls, alone ? 0 : 2);
    }
}

TEST(Property, SubscribingDuringANotificationHearsTheNextChange)
{
    Property<int> p;
    std::vector<Subscription> added;
    std::vector<int> heardByNew;
    Subscription s = p.subscribe([&](int) {
        if (added.empty())
            added.push_back(p.subscribe([&](int v) { heardByNew.push_back(v); }));
    });
    p.set(1);
    EXPECT_TRUE(heardByNew.empty());
    p.set(2);
    EXPECT_EQ(heardByNew, std::vector<int>{2});
}

} // namespace
} // namespace darvent
