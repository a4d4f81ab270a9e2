/*
 * Finds where a reminder slide stops: up at the resting top above the task-bar margin, or down at
 * the screen's bottom edge.
 */
#include "shell/reminder/reminder_slide.h"

#include <algorithm>

namespace tarnelo {

ReminderSlide reminderSlideEnd(ReminderSlide state, bool switchOn, int windowHeight,
                               int screenBottom) {
    if (!switchOn) {
        return {state.top, false};
    }
    if (state.slidingUp) {
        // Example: a bottom of 1080 and a height of 271 give a resting top of 779.
        const int restingTop = screenBottom - windowHeight - kReminderTaskBarMargin;
        return {std::min(state.top, restingTop), true};
    }
    return {std::max(state.top, screenBottom), false};
}

}  // namespace tarnelo
