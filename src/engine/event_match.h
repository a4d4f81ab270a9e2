#pragma once
// One tracking event cut out of a detail page by the detail pattern.

#include <string>

namespace tarnelo {

// The three groups of one detail-pattern match, exactly as the page has them between
// the tags (markup and character references inside stay as they are).
struct EventMatch {
    std::string date;    // group 1
    std::string time;    // group 2
    std::string record;  // group 3: the event's record text

    bool operator==(const EventMatch&) const = default;
};

}  // namespace tarnelo
