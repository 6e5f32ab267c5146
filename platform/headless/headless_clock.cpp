#include "platform/headless/headless_clock.h"

#include <algorithm>

namespace platform::headless {

void HeadlessClock::Advance(uint32_t ms) {
    const uint32_t start = now_;
    // Measured from the start on every round: a listener that sleeps while it is called moves
    // time on by itself, and this advance then ends at its own end or wherever the listener
    // left time, never earlier.
    while (now_ - start < ms) {
        uint32_t step = ms - (now_ - start);
        for (TimeListener* l : listeners_) {
            uint32_t d = l->NextDeadline(now_) - now_;  // unsigned distance, 0 means none
            if (d > 0 && d < step)
                step = d;
        }
        now_ += step;
        // Copy: a listener may remove itself while being called.
        std::vector<TimeListener*> listeners = listeners_;
        for (TimeListener* l : listeners) {
            if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) {
                l->OnTime(now_);
            }
        }
    }
}

void HeadlessClock::AddListener(TimeListener* listener) {
    listeners_.push_back(listener);
}

void HeadlessClock::RemoveListener(TimeListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

}  // namespace platform::headless
