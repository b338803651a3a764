// Ties subscriptions to core properties to the widget that draws them: they end when the
// widget is destroyed, so core may go on changing state after a window is gone.
#pragma once

#include <QObject>

#include <utility>

#include "core/common/property.h"

namespace darvent {

// Keeps the subscription until owner is destroyed.
void keepWhileAlive(QObject* owner, Subscription subscription);

// Calls apply with the property's value now and at every change while owner lives.
template <class T, class Apply>
void follow(QObject* owner, const Property<T>& property, Apply apply)
{
    apply(property.get());
    keepWhileAlive(owner, property.subscribe(std::move(apply)));
}

} // namespace darvent
