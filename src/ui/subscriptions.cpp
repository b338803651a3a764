#include "ui/subscriptions.h"

#include <vector>

namespace darvent {

namespace {

// A hidden child of the owner: Qt destroys it with the owner, and the handles with it.
class SubscriptionHolder final : public QObject {
public:
    static constexpr const char* kName = "darvent_subscriptions";
    explicit SubscriptionHolder(QObject* owner) : QObject(owner) { setObjectName(kName); }
    std::vector<Subscription> handles;
};

} // namespace

void keepWhileAlive(QObject* owner, Subscription subscription)
{
    SubscriptionHolder* holder = nullptr;
    for (QObject* child : owner->children()) {
        if (child->objectName() == QLatin1String(SubscriptionHolder::kName)) {
            holder = static_cast<SubscriptionHolder*>(child);
            break;
        }
    }
    if (!holder)
        holder = new SubscriptionHolder(owner);
    holder->handles.push_back(std::move(subscription));
}

} // namespace darvent
