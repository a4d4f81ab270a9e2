#pragma once
// Regular-expression object over PCRE2 (8-bit, UTF mode, JIT when available).
// One search at a time: each search replaces the previous pattern, subject and matches.
// Matches and groups are numbered from 1; indices outside them give empty text.

#include <memory>
#include <string>
#include <string_view>

namespace tarnelo {

class RegexObject {
public:
    RegexObject();
    ~RegexObject();
    RegexObject(const RegexObject& other);
    RegexObject& operator=(const RegexObject& other);
    RegexObject(RegexObject&&) noexcept;
    RegexObject& operator=(RegexObject&&) noexcept;

    // Compiles the pattern and collects its matches in the text. Case is ignored unless
    // matchCase; with multiLine ^ and $ match at every line break; with globalSearch all
    // matches are collected, otherwise only the first. With quoteMarker every "#引号" in the
    // pattern stands for a double quote. False when the pattern is malformed (MatchCount 0).
    bool search(std::string_view pattern, std::string_view text, bool matchCase = false,
                bool multiLine = true, bool globalSearch = true, bool quoteMarker = false);

    std::string getPattern() const;
    int matchCount() const;
    std::string matchText(int matchIndex) const;
    std::string subMatchText(int matchIndex, int groupIndex) const;
    int subMatchCount() const;  // groups of the pattern, 0 when there is no match

    // Replaces the matches of the last search in its subject ($1..$99, $&, $$).
    std::string replaceMatches(std::string_view replacement) const;

private:
    struct State;
    std::shared_ptr<const State> state_;
};

}  // namespace tarnelo
