/*
 * Checks RegexObject search and replace against tables of cases, and runs the tracking service's
 * patterns on small pages. Search tests cover the case, multiLine, global and quote-marker flags,
 * line breaks, stepping by whole UTF-8 characters and bytes that are not UTF-8. Other tests cover
 * failed and runaway searches, result reset, indices out of range, copying, and use from several
 * threads. Matches and groups are read back through matchCount, subMatchCount, matchText and
 * subMatchText, all counted from 1.
 */
#include "net/regex_object.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/patterns.h"

namespace tarnelo {
namespace {

// One match as the readers report it: the whole match, then groups 1..n.
using Match = std::vector<std::string>;

// Every match gets subMatchCount groups, so a group that took no part in one match shows up as an
// empty string there.
std::vector<Match> allMatches(const RegexObject& regex) {
    std::vector<Match> matches;
    for (int m = 1; m <= regex.matchCount(); ++m) {
        Match match{regex.matchText(m)};
        for (int g = 1; g <= regex.subMatchCount(); ++g) {
            match.push_back(regex.subMatchText(m, g));
        }
        matches.push_back(std::move(match));
    }
    return matches;
}

// Flags are listed in order after expected with defaults, so a row names only the flags up to the
// last one it changes; for example {..., false, false} turns off matchCase and multiLine.
struct SearchCase {
    const char* name;
    std::string pattern;
    std::string text;
    std::vector<Match> expected;
    bool matchCase = false;
    bool multiLine = true;
    bool globalSearch = true;
    bool quoteMarker = false;
};

// Gives gtest the case name to print instead of the raw pattern and text bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

// gtest uses the returned name for each instantiated test, so every row's name must be unique and
// made only of letters, digits and underscores.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

class SearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(SearchTest, FindsExactlyTheExpectedMatchesAndGroups) {
    const SearchCase& c = GetParam();
    RegexObject regex;
    ASSERT_TRUE(
        regex.search(c.pattern, c.text, c.matchCase, c.multiLine, c.globalSearch, c.quoteMarker));
    EXPECT_EQ(allMatches(regex), c.expected);
}

// "\n", "\r" and "\r\n" each end a line, so "12 a\n34 b\r\n56 c\r7" has four line starts. In "a*"
// over "baaa", an empty match comes before b, then "aaa" at index 1, then an empty match at the
// end.
const SearchCase kSearchCases[] = {
    {"CaseIgnoredByDefault", "abc", "ABC x abc", {{"ABC"}, {"abc"}}},
    {"CaseKeptWhenAsked", "abc", "ABC x abc", {{"abc"}}, true},
    {"CaseFoldingBeyondAscii", "ä", "Ä ä", {{"Ä"}, {"ä"}}},
    {"CaretAtEveryLineWhenMultiLine",
     R"(^\d+)",
     "12 a\n34 b\r\n56 c\r7",
     {{"12"}, {"34"}, {"56"}, {"7"}}},
    {"CaretOnlyAtStartOtherwise", R"(^\d+)", "12 a\n34 b", {{"12"}}, false, false},
    {"DollarAtEveryLineEndWhenMultiLine", R"(\w$)", "ab\r\ncd\ref", {{"b"}, {"d"}, {"f"}}},
    // Without multiLine, $ is the end of the text only, not before a final line break.
    {"DollarOnlyAtTheVeryEndOtherwise", R"(\w$)", "ab\ncd\n", {}, false, false},
    {"FirstMatchOnlyWithoutGlobal", R"(\d)", "1 2 3", {{"1"}}, false, true, false},
    {"LazyQuantifierStopsAtFirstClose",
     "<b>(.*?)</b>",
     "<b>1</b><b>2</b>",
     {{"<b>1</b>", "1"}, {"<b>2</b>", "2"}}},
    {"DotNeverCrossesCarriageReturnOrLineFeed", "a.b", "a\rb a\nb a\r\nb a-b", {{"a-b"}}},
    {"NonBlankClassTakesChineseCharacters",
     R"((\S+))",
     "顺丰 速运\t中通",
     {{"顺丰", "顺丰"}, {"速运", "速运"}, {"中通", "中通"}}},
    {"DotIsOneChineseCharacter", "快.递", "快X递 快乐递 快乐乐递", {{"快X递"}, {"快乐递"}}},
    {"GroupThatTookNoPartIsEmpty", "(a)|(b)", "b", {{"b", "", "b"}}},
    {"ReferenceToUnsetGroupMatchesNothing", R"((a)?\1b)", "b", {{"b", ""}}},
    {"UnicodeEscape", R"(\u5FEB+)", "快快递", {{"快快"}}},
    {"QuoteMarkerStandsForDoubleQuote",
     "a=#引号(\\d+)#引号",
     R"(a="12")",
     {{R"(a="12")", "12"}},
     false,
     true,
     true,
     true},
    {"QuoteMarkerIsLiteralWhenNotAsked", "a=#引号", R"(a=" a=#引号)", {{"a=#引号"}}},
    // Empty matches advance by one whole character: before a, before 快, before b, at the end.
    {"EmptyMatchesStepWholeCharacters", "x*", "a快b", {{""}, {""}, {""}, {""}}},
    {"EmptyMatchThenLongerMatchAtTheSamePlace", "a*", "baaa", {{""}, {"aaa"}, {""}}},
    {"CarriageReturnLineFeedIsOneLineBreak", "$", "a\r\nb", {{""}, {""}}},
    // Bytes that are not UTF-8 never match, and do not stop matching around them.
    {"StrayBytesInTheSubjectDoNotStopMatching",
     R"(\S+)",
     "ab\xFF"
     "cd \xC3快递",
     {{"ab"}, {"cd"}, {"快递"}}},
    {"StrayByteIsNeitherLineStartNorLineEnd",
     R"(^\w+$)",
     "ab\xFF"
     "cd\nef",
     {{"ef"}}},
};

INSTANTIATE_TEST_SUITE_P(Table, SearchTest, testing::ValuesIn(kSearchCases), caseName<SearchCase>);

// Each pattern fails to compile: an unclosed group, an unclosed class, reversed bounds, and a byte
// that is not UTF-8. getPattern still reports the pattern as given.
TEST(RegexObjectTest, MalformedPatternFailsWithNoMatches) {
    for (const char* pattern : {"(abc", "a[b", R"(x{2,1})", "\xFF"}) {
        SCOPED_TRACE(pattern);
        RegexObject regex;
        EXPECT_FALSE(regex.search(pattern, "abc abc"));
        EXPECT_EQ(regex.matchCount(), 0);
        EXPECT_EQ(regex.subMatchCount(), 0);
        EXPECT_EQ(regex.matchText(1), "");
        EXPECT_EQ(regex.getPattern(), pattern);
    }
}

// The pattern has two groups, yet subMatchCount is 0 when nothing matched.
TEST(RegexObjectTest, PatternMatchingNothingSucceedsWithNoMatches) {
    RegexObject regex;
    EXPECT_TRUE(regex.search("(x)(y)", "abc"));
    EXPECT_EQ(regex.matchCount(), 0);
    EXPECT_EQ(regex.subMatchCount(), 0);
}

// A search that breaks off on the engine's limits must not pass off what it found so far
// as the whole result.
TEST(RegexObjectTest, RunawayBacktrackingFailsWithNoMatches) {
    RegexObject regex;
    const std::string text = "ok " + std::string(40, 'a') + "!";
    // "ok" matches at once, but "(a+)+$" then backtracks over 40 a's before the "!". The search
    // must return false with zero matches instead of keeping the one match found before the limit.
    EXPECT_FALSE(regex.search(R"(ok|(a+)+$)", text));
    EXPECT_EQ(regex.matchCount(), 0);
}

TEST(RegexObjectTest, SecondSearchForgetsTheFirst) {
    RegexObject regex;
    ASSERT_TRUE(regex.search(R"((\d)(\d))", "12 34 56"));
    ASSERT_EQ(regex.matchCount(), 3);
    ASSERT_TRUE(regex.search("(b)", "ab"));
    EXPECT_EQ(regex.getPattern(), "(b)");
    EXPECT_EQ(allMatches(regex), (std::vector<Match>{{"b", "b"}}));
    // The second search has one group and one match, so group 2 and match 2 are now out of range
    // and give "".
    EXPECT_EQ(regex.subMatchText(1, 2), "");
    EXPECT_EQ(regex.matchText(2), "");

    // A failed search also clears the results of the one before it.
    EXPECT_FALSE(regex.search("(", "ab"));
    EXPECT_EQ(regex.matchCount(), 0);
    EXPECT_EQ(regex.subMatchText(1, 1), "");
}

TEST(RegexObjectTest, IndicesOutsideMatchesAndGroupsGiveEmptyText) {
    RegexObject regex;
    EXPECT_EQ(regex.matchCount(), 0);
    EXPECT_EQ(regex.matchText(1), "");
    EXPECT_EQ(regex.getPattern(), "");
    ASSERT_TRUE(regex.search(R"((\d)(\d))", "12 34"));
    for (const auto& [match, group] :
         std::vector<std::pair<int, int>>{{0, 1}, {-1, 1}, {3, 1}, {1, 0}, {1, -1}, {1, 3}}) {
        SCOPED_TRACE(testing::Message() << match << "," << group);
        EXPECT_EQ(regex.subMatchText(match, group), "");
    }
    EXPECT_EQ(regex.matchText(0), "");
    EXPECT_EQ(regex.matchText(3), "");
}

TEST(RegexObjectTest, CopyKeepsItsResultsWhenTheOriginalSearchesAgain) {
    RegexObject original;
    ASSERT_TRUE(original.search("(a)", "a a"));
    // The copy keeps its two "a" matches after the original searches again, and a move carries
    // them on.
    RegexObject copy = original;
    ASSERT_TRUE(original.search("(b)", "b"));
    EXPECT_EQ(copy.matchCount(), 2);
    EXPECT_EQ(copy.subMatchText(2, 1), "a");
    EXPECT_EQ(original.matchCount(), 1);

    RegexObject moved = std::move(copy);
    EXPECT_EQ(moved.matchCount(), 2);
}

TEST(RegexObjectTest, LazyGroupOverAMegabyteLongLine) {
    const std::string body(1 << 20, 'x');
    RegexObject regex;
    // The lazy group has to span 1 MiB of 'x' on a single line without hitting the engine's
    // limits; the second match shows the search continues after it.
    ASSERT_TRUE(regex.search("<b>(.*?)</b>", "<b>" + body + "</b><b>y</b>"));
    ASSERT_EQ(regex.matchCount(), 2);
    EXPECT_EQ(regex.subMatchText(1, 1).size(), body.size());
    EXPECT_EQ(regex.subMatchText(2, 1), "y");
}

// A thread that searched can end, and the next one searches as well: nothing a search
// used is tied to the life of its thread (with mingw-w64's emulated TLS a per-thread
// JIT stack crashed the program when such a thread ended).
TEST(RegexObjectTest, ThreadsThatSearchedEndOneAfterAnother) {
    const std::string page = "<b>" + std::string(1 << 16, 'x') + "</b><b>y</b>";
    for (int round = 0; round < 3; ++round) {
        int matches = -1;
        // Each round's thread searches and ends before the next one starts; matches is read only
        // after join, which orders the write before the read.
        std::thread([&page, &matches] {
            RegexObject regex;
            matches = regex.search("<b>(.*?)</b>", page) ? regex.matchCount() : 0;
        }).join();
        EXPECT_EQ(matches, 2) << "round " << round;
    }
    // A final search on the test thread, after all the searching threads have ended.
    RegexObject regex;
    ASSERT_TRUE(regex.search("<b>(.*?)</b>", page));
    EXPECT_EQ(regex.matchCount(), 2);
}

// Objects on different threads share nothing mutable.
TEST(RegexObjectTest, ObjectsOnSeveralThreadsMatchIndependently) {
    std::vector<int> counts(4, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &counts] {
            std::string text;
            // Thread t builds t * 50 + 1 lines with one match each. "<B>" finds "<b>" because case
            // is ignored by default, so 50 rounds give 50 * (t * 50 + 1), e.g. 5050 for t = 2.
            for (int i = 0; i <= t * 50; ++i) {
                text += "<b>第" + std::to_string(i) + "件</b>\n";
            }
            RegexObject regex;
            int total = 0;
            for (int round = 0; round < 50; ++round) {
                if (regex.search("<B>(.*?)</b>", text)) {
                    total += regex.matchCount();
                }
            }
            counts[t] = total;
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(counts[t], 50 * (t * 50 + 1)) << "thread " << t;
    }
}

struct ReplaceCase {
    const char* name;
    std::string pattern;
    std::string text;
    std::string replacement;
    std::string expected;
    bool globalSearch = true;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplaceTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTest, ReplacesMatchesOfTheLastSearch) {
    const ReplaceCase& c = GetParam();
    RegexObject regex;
    // The result of search is not checked, so the malformed-pattern row tests replaceMatches after
    // a failed search.
    regex.search(c.pattern, c.text, false, true, c.globalSearch);
    EXPECT_EQ(regex.replaceMatches(c.replacement), c.expected);
}

// Eleven groups, so "$10" and "$11" name groups that exist.
const std::string kElevenGroups = "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)";

// "$$" gives one dollar and "$&" the whole match. "$01" is read as group 1, but a lone "$0", "$3"
// with no third group, "$x" and a trailing "$" stay text. "x*" on "a快" matches empty three times,
// giving "-a-快-".
const ReplaceCase kReplaceCases[] = {
    {"GroupsSwapped", R"((\d+)-(\d+))", "1-2 3-4", "$2-$1", "2-1 4-3"},
    {"FirstOnlyWithoutGlobal", R"((\d+)-(\d+))", "1-2 3-4", "$2-$1", "2-1 3-4", false},
    {"WholeMatchAndDollar", "快", "快递", "[$&]$$", "[快]$递"},
    {"DollarBeforeAnythingElseIsText", "b", "abc", "$0$3$x$", "a$0$3$x$c"},
    // $10 is group 10 only when the pattern has ten groups; else group 1 then a "0".
    {"TwoDigitsWhenThatGroupExists", kElevenGroups, "abcdefghijk", "$10$11$1", "jka"},
    {"OneDigitWhenTwoDigitGroupIsMissing", "(x)", "x", "$10", "x0"},
    {"LeadingZeroGroup", "(x)", "x", "$01", "x"},
    {"GroupThatTookNoPartIsEmpty", "(a)|(b)", "ab", "<$1$2>", "<a><b>"},
    {"EmptyMatchesReplacedBetweenCharacters", "x*", "a快", "-", "-a-快-"},
    {"NoMatchLeavesTextAlone", "z", "abc", "-", "abc"},
    {"MalformedPatternLeavesTextAlone", "(", "abc", "-", "abc"},
};

INSTANTIATE_TEST_SUITE_P(Table, ReplaceTest, testing::ValuesIn(kReplaceCases),
                         caseName<ReplaceCase>);

// --- The tracking service's patterns on small pages ---

TEST(TrackingPatternsTest, CarrierListTakesCodeAndNameAndSkipsNamesWithBlanks) {
    // The "DHL 国际" row has a blank in its name and must be skipped. The uppercase EMS row still
    // matches because case is ignored, and rows may be split by "\n", "\r\n" or nothing.
    const std::string page =
        "<ul>\n"
        R"(<li><a href="/all/shunfeng.shtml" data-code="shunfeng">顺丰速运</a></li>)"
        "\n"
        R"(<li><a href="/all/dhl.shtml" data-code="dhl">DHL 国际</a></li>)"
        "\r\n"
        R"(<li><A HREF="/all/ems.shtml" DATA-CODE="ems">EMS</A></li>)"
        R"(<li><a href="/all/yuantong.shtml" data-code="yuantong">圆通速递</a></li>)"
        "\n</ul>";
    RegexObject regex;
    ASSERT_TRUE(regex.search(kCarrierListPattern, page));
    std::vector<Match> groups;
    for (int m = 1; m <= regex.matchCount(); ++m) {
        groups.push_back({regex.subMatchText(m, 1), regex.subMatchText(m, 2)});
    }
    EXPECT_EQ(groups, (std::vector<Match>{
                          {"shunfeng", "顺丰速运"}, {"ems", "EMS"}, {"yuantong", "圆通速递"}}));
}

TEST(TrackingPatternsTest, DetectTakesTheFirstCandidateOfEachArray) {
    // Only the first comCode of each array counts, so two arrays give two codes. Answers with no
    // array give none, while the search still succeeds.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {R"([{"comCode":"zhongtong","id":"","noCount":8},{"comCode":"shentong","id":""}])",
         {"zhongtong"}},
        {R"([{"comCode":"yuantong","x":1}][{"comCode":"yunda","x":2}])", {"yuantong", "yunda"}},
        {"[]", {}},
        {"", {}},
        {R"({"message":"未找到"})", {}},
    };
    for (const auto& [answer, codes] : cases) {
        SCOPED_TRACE(answer);
        RegexObject regex;
        ASSERT_TRUE(regex.search(kDetectPattern, answer));
        std::vector<std::string> found;
        for (int m = 1; m <= regex.matchCount(); ++m) {
            found.push_back(regex.subMatchText(m, 1));
        }
        EXPECT_EQ(found, codes);
    }
}

std::string eventLine(const std::string& date, const std::string& time, const std::string& record) {
    // Builds one event in the shape the detail pattern expects: date in dt, time in dd, record in
    // the col3 span, all on one line.
    return R"(<dl class="col1"><dt>)" + date + "</dt><dd>" + time +
           R"(</dd></dl><span class="col2"><span class="step"></span><span class="line1">)"
           R"(</span><span class="line2"></span></span><span class="col3">)" +
           record + "</span>";
}

TEST(TrackingPatternsTest, DetailTakesDateTimeAndRecordOfEveryEvent) {
    const std::string record3 =
        R"([深圳市]快件派送中，派件员：李四，电话：<a href="tel:13800000000">13800000000</a>)";
    // The third event is in uppercase markup, and its record holds a nested anchor that must still
    // come back whole as group 3.
    const std::string page =
        "<html><body><div class=\"list\">\r\n" +
        eventLine("2024-05-01", "08:15:02", "【广州市】已揽收") + "\r\n" +
        eventLine("2024-05-02", "01:20:00", "快件已到达&nbsp;深圳转运中心") + "\n" +
        R"(<DL CLASS="col1"><DT>2024-05-02</DT><DD>09:00:00</DD></DL><SPAN CLASS="col2">)"
        R"(<SPAN CLASS="step"></SPAN><SPAN CLASS="line1"></SPAN><SPAN CLASS="line2"></SPAN>)"
        R"(</SPAN><SPAN CLASS="col3">)" +
        record3 + "</SPAN>\n</div></body></html>";
    RegexObject regex;
    ASSERT_TRUE(regex.search(kDetailPattern, page));
    std::vector<Match> events;
    for (int m = 1; m <= regex.matchCount(); ++m) {
        events.push_back(
            {regex.subMatchText(m, 1), regex.subMatchText(m, 2), regex.subMatchText(m, 3)});
    }
    EXPECT_EQ(events, (std::vector<Match>{
                          {"2024-05-01", "08:15:02", "【广州市】已揽收"},
                          {"2024-05-02", "01:20:00", "快件已到达&nbsp;深圳转运中心"},
                          {"2024-05-02", "09:00:00", record3},
                      }));
}

// An event broken over two lines does not fit: '.' stops at the line break.
TEST(TrackingPatternsTest, DetailEventBrokenOverTwoLinesDoesNotMatch) {
    RegexObject regex;
    // The "\r\n" inside the record stops '.', so the single event on the page does not match at
    // all.
    ASSERT_TRUE(regex.search(kDetailPattern, eventLine("2024-05-01", "08:15:02", "已揽收\r\n续")));
    EXPECT_EQ(regex.matchCount(), 0);
}

}  // namespace
}  // namespace tarnelo
