// tarnelo-cli's command line: the watch and hook options, their ranges and what they need.

#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnelo::cli {
namespace {

// Lines that are refused, with the reason given; the state file and list are there unless
// the case is about them.
TEST(CliOptionsTest, WatchAndHookOptionsAreChecked) {
    // Each case pairs an argument list with the exact error text parseArguments must return for
    // it.
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    // The watch cases sit just outside 1..1440 (0, 1441), then a unit suffix, a negative and a
    // far-out value; later cases drop the state file, drop the list or give "-" for standard
    // input, push --min-age past 1440, and give --min-age without --watch, --on-change without
    // --state, a blank command, an empty "=" value and a trailing option with no value.
    const std::vector<Case> cases = {
        {{"--watch", "0", "--state", "s", "list"}, "--watch takes minutes from 1 to 1440, not 0"},
        {{"--watch", "1441", "--state", "s", "list"},
         "--watch takes minutes from 1 to 1440, not 1441"},
        {{"--watch", "5m", "--state", "s", "list"}, "--watch takes minutes from 1 to 1440, not 5m"},
        {{"--watch", "-1", "--state", "s", "list"}, "--watch takes minutes from 1 to 1440, not -1"},
        {{"--watch", "99999", "--state", "s", "list"},
         "--watch takes minutes from 1 to 1440, not 99999"},
        {{"--watch", "5", "list"},
         "--watch needs --state FILE (each run is compared with the one before)"},
        {{"--watch", "5", "--state", "s"},
         "--watch needs a list FILE (standard input cannot be read again)"},
        {{"--watch", "5", "--state", "s", "-"},
         "--watch needs a list FILE (standard input cannot be read again)"},
        {{"--watch", "5", "--state", "s", "--min-age", "1441", "list"},
         "--min-age takes minutes from 0 to 1440, not 1441"},
        {{"--min-age", "5", "--state", "s", "list"}, "--min-age needs --watch MINUTES"},
        {{"--on-change", "notify.sh", "list"},
         "--on-change needs --state FILE (rows change against it)"},
        {{"--on-change", "   ", "--state", "s", "list"}, "option --on-change needs a command"},
        {{"--on-change=", "--state", "s", "list"}, "option --on-change needs a value"},
        {{"--state", "s", "list", "--watch"}, "option --watch needs a value"},
    };
    for (const Case& c : cases) {
        // The arguments joined with spaces are printed with a failure, so the failing case can be
        // told apart.
        std::string shown;
        for (const std::string& argument : c.arguments) {
            shown += argument + " ";
        }
        EXPECT_EQ(parseArguments(c.arguments).error, c.error) << shown;
    }
}

TEST(CliOptionsTest, WatchMinAgeAndHookValues) {
    // Without any option there is no watch, the minimum age defaults to 10 minutes and there is no
    // hook command.
    const ParsedArguments plain = parseArguments({"list"});
    ASSERT_EQ(plain.error, "");
    EXPECT_FALSE(plain.options.watchMinutes);
    EXPECT_EQ(plain.options.minAgeMinutes, 10);
    EXPECT_TRUE(plain.options.onChange.empty());

    // Checks the "=" form at the upper bound 1440, a minimum age of 0 at its lower bound, and that
    // the hook command's surrounding spaces are dropped while the rest is split into words.
    const ParsedArguments watch =
        parseArguments({"--watch=1440", "--min-age", "0", "--state", "s", "--on-change",
                        " ./notify.sh  --to ops ", "list"});
    ASSERT_EQ(watch.error, "");
    EXPECT_EQ(watch.options.watchMinutes, 1440);
    EXPECT_EQ(watch.options.minAgeMinutes, 0);
    EXPECT_EQ(watch.options.onChange, (std::vector<std::string>{"./notify.sh", "--to", "ops"}));

    // The lower bound 1 is accepted, and a watch without --min-age still gets the default of 10.
    const ParsedArguments once = parseArguments({"--watch", "1", "--state", "s", "list"});
    ASSERT_EQ(once.error, "");
    EXPECT_EQ(once.options.watchMinutes, 1);
    EXPECT_EQ(once.options.minAgeMinutes, 10);
}

// Only spaces split; quotes and shell characters are part of the words.
TEST(CliOptionsTest, CommandWordsSplitAtSpacesOnly) {
    // Runs of spaces count as one break; the tab stays inside "b\tc", and the quoted "'d e'"
    // splits into "'d" and "e'".
    EXPECT_EQ(commandWords("a  b\tc 'd e' $(x)"),
              (std::vector<std::string>{"a", "b\tc", "'d", "e'", "$(x)"}));
    // A command of spaces only yields no words.
    EXPECT_EQ(commandWords("   "), std::vector<std::string>{});
    EXPECT_EQ(commandWords("notify.sh"), std::vector<std::string>{"notify.sh"});
}

}  // namespace
}  // namespace tarnelo::cli
