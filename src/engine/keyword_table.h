#pragma once
// The keyword table that places record texts the fixed row state tests leave open.

#include <optional>
#include <string_view>

namespace tarnelo {

struct KeywordVerdict {
    std::string_view state;   // word for the state column
    std::string_view remark;  // word for the remark column
    bool signedFor = false;   // the keyword means delivered: columns 0-5 turn blue
};

// Tests the 23 keywords in their fixed order on the whole text; the first keyword the
// text contains decides. nullopt when the text holds none of them.
std::optional<KeywordVerdict> classifyEventText(std::string_view text);

}  // namespace tarnelo
