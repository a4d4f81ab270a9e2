// The regular-expression object with any pattern, subject, flags and replacement.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "net/regex_object.h"

using tarnelo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarnelo::fuzz::FuzzInput input(data, size);
    const std::uint8_t flags = input.flags();
    const std::string_view pattern = input.text();
    const std::string_view text = input.text();
    const std::string_view replacement = input.text();

    tarnelo::RegexObject regex;
    const bool compiled = regex.search(pattern, text, (flags & 1) != 0, (flags & 2) != 0,
                                       (flags & 4) != 0, (flags & 8) != 0);
    const int count = regex.matchCount();
    check(count >= 0, "negative match count");
    check(compiled || count == 0, "a failed search reports matches");
    check((flags & 4) != 0 || count <= 1, "a single search collected more than one match");

    const int groups = regex.subMatchCount();
    // One past each end on purpose: indices outside the matches give empty text.
    for (int match = 0; match <= count + 1; ++match) {
        const std::string whole = regex.matchText(match);
        if (match < 1 || match > count) {
            check(whole.empty(), "a match outside the range has text");
        }
        for (int group = 0; group <= groups + 1; ++group) {
            (void)regex.subMatchText(match, group);
        }
    }
    (void)regex.replaceMatches(replacement);

    // Copies share the matches; a later search on the copy leaves the original alone.
    tarnelo::RegexObject copy = regex;
    check(copy.matchCount() == count, "a copy lost its matches");
    copy.search("x", "xx");
    check(regex.matchCount() == count, "searching a copy changed the original");
    return 0;
}
