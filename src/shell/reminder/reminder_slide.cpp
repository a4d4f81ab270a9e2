#include "shell/reminder/reminder_slide.h"

#include <algorithm>

namespace tarnelo {

ReminderSlide reminderSlideStep(ReminderSlide state, bool switchOn, int windowHeight,
                                int screenBottom, int pixels) {
    if (!switchOn) {
        return {state.top, false};
    }
    if (state.slidingUp) {
        const int restingTop = screenBottom - windowHeight - kReminderTaskBarMargin;
        if (state.top > restingTop) {
            state.top = std::max(state.top - pixels, restingTop);
        }
    } else if (state.top < screenBottom) {
        state.top = std::min(state.top + pixels, screenBottom);
    }
    return state;
}

}  // namespace tarnelo
