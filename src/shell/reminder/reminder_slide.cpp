#include "shell/reminder/reminder_slide.h"

namespace tarnelo {

ReminderSlide reminderSlideStep(ReminderSlide state, bool switchOn, int windowHeight,
                                int screenBottom) {
    if (!switchOn) {
        return {state.top, false};
    }
    if (state.slidingUp) {
        if (state.top > screenBottom - windowHeight - kReminderTaskBarMargin) {
            --state.top;
        }
    } else if (state.top < screenBottom) {
        ++state.top;
    }
    return state;
}

}  // namespace tarnelo
