// Values of the announcement feed, for each marker, in any document.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "net/feed.h"

using tarnelo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view feed(reinterpret_cast<const char*>(data), size);
    // For each of the three markers, a value must hold no hyphen, and a non-empty value must
    // appear in the feed literally as the marker, then the value, then a hyphen.
    for (std::string_view marker : {tarnelo::kFeedNoticeMarker, tarnelo::kFeedNewestVersionMarker,
                                    tarnelo::kFeedTutorialMarker}) {
        const std::string value = tarnelo::feedValue(feed, marker);
        check(value.find('-') == std::string::npos, "value runs past its hyphen");
        if (!value.empty()) {
            std::string written(marker);
            written += value;
            written += '-';
            check(feed.find(written) != std::string_view::npos, "value not in the document");
        }
    }
    (void)tarnelo::isWebAddress(feed);
    // Reaching here means no check aborted for this input.
    return 0;
}
