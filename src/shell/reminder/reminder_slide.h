#pragma once
// The reminder window's slide: up from below the screen's bottom edge to 30 pixels above
// it (clear of the task bar), or back down below the edge, one pixel per step of its pace.

namespace tarnelo {

inline constexpr int kReminderTaskBarMargin = 30;

struct ReminderSlide {
    int top = 0;             // the window's top in screen coordinates
    bool slidingUp = false;  // false: sliding down (or resting below the screen)
};

// Where a slide from `state` ends. `screenBottom` is the primary screen's bottom edge (its
// top + height). A window already past the slide's end stays where it is. With the switch
// off the direction resets to down and the window stays where it is.
ReminderSlide reminderSlideEnd(ReminderSlide state, bool switchOn, int windowHeight,
                               int screenBottom);

}  // namespace tarnelo
