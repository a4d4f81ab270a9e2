#pragma once
// The reminder window's slide: one pixel per step up from below the screen's bottom
// edge to 30 pixels above it (clear of the task bar), or back down below the edge.

namespace tarnelo {

inline constexpr int kReminderTaskBarMargin = 30;

struct ReminderSlide {
    int top = 0;             // the window's top in screen coordinates
    bool slidingUp = false;  // false: sliding down (or resting below the screen)
};

// `pixels` steps of one pixel at once (stopping where the slide ends). `screenBottom` is
// the primary screen's bottom edge (its top + height). With the switch off the direction
// resets to down and the window stays where it is.
ReminderSlide reminderSlideStep(ReminderSlide state, bool switchOn, int windowHeight,
                                int screenBottom, int pixels = 1);

}  // namespace tarnelo
