/*
 * Turns caption changes into one began call and one ended call per fault, using a flag kept for
 * each watch.
 */
#include "core/journal/fault_record.h"

#include <memory>

namespace darvent {

void FaultRecord::watch(Watch watch)
{
    auto watched = std::make_unique<Watched>();
    watched->watch = std::move(watch);
    Watched& w = *watched;
    // The callback refers to the Watched object, which therefore lives on the heap: growth of
    // m_watched moves only the pointers.
    w.subscription = w.watch.caption->subscribe([this, &w](const Caption& caption) { seen(w, caption); });
    m_watched.push_back(std::move(watched));
    seen(w, w.watch.caption->get());
}

void FaultRecord::seen(Watched& w, const Caption& caption)
{
    switch (w.watch.state(caption)) {
    case FaultState::Unknown:
        // The flag stays, so Faulty, Unknown, Faulty calls began once.
        return;
    case FaultState::Faulty:
        if (w.faulty)
            return;
        w.faulty = true;
        if (w.watch.began)
            w.watch.began(caption);
        return;
    case FaultState::Healthy:
        if (!w.faulty)
            return;
        w.faulty = false;
        if (w.watch.ended)
            w.watch.ended();
        return;
    }
}

} // namespace darvent
