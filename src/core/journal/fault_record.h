// Faults of the lines and outputs as the journal keeps them: one line when a fault begins and
// one when it ends, read from the captions that show them, so an outage leaves its record
// even when nobody was at the desk. A caption that changes its words within one state (a
// second failure while the first still shows) writes nothing more.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/caption.h"
#include "core/common/property.h"

namespace darvent {

// What a caption says of its fault.
enum class FaultState {
    Unknown, // not yet known (a line still connecting): nothing is recorded
    Healthy,
    Faulty,
};

class FaultRecord {
public:
    struct Watch {
        const Property<Caption>* caption = nullptr;
        std::function<FaultState(const Caption&)> state;
        // Told once at each beginning, with the caption that shows it, and once at each end.
        std::function<void(const Caption&)> began;
        std::function<void()> ended;
    };

    FaultRecord() = default;
    FaultRecord(const FaultRecord&) = delete;
    FaultRecord& operator=(const FaultRecord&) = delete;

    // Starts watching; a caption that already shows a fault is recorded at once. Nothing
    // is recorded for a healthy start: only an end follows a beginning.
    void watch(Watch watch);

private:
    struct Watched {
        Watch watch;
        bool faulty = false;
        Subscription subscription;
    };
    void seen(Watched& watched, const Caption& caption);

    std::vector<std::unique_ptr<Watched>> m_watched;
};

} // namespace darvent
