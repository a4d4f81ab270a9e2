// tracking-sim pages that move on from one request to the next ("then" in a scenario), so a
// parcel can make progress between two runs of a client.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/tracking_protocol.h"
#include "net/http_fetch.h"
#include "net/regex_object.h"
#include "support/sim_process.h"
#include "support/test_locations.h"

namespace tarnelo {
namespace {

using testing::SimProcess;
namespace fs = std::filesystem;

const std::string kScenario = testing::testDataDir() + "/tracking_sim_scenario_progress.json";

std::string detailPage(const SimProcess& sim, const std::string& code, const std::string& number) {
    return httpGetText("http://" + sim.address() + "/queryDetail.php?com=" + code +
                       "&nu=" + number);
}

std::vector<std::string> lastRecords(const SimProcess& sim, const std::string& code,
                                     const std::string& number, int requests) {
    std::vector<std::string> records;
    RegexObject regex;
    for (int i = 0; i < requests; ++i) {
        const auto events = parseEventMatches(detailPage(sim, code, number), regex);
        records.push_back(events.empty() ? "" : events.back().record);
    }
    return records;
}

// Each request for a number and code gets the next page; the last one stays. Other numbers
// and other codes keep their own count.
TEST(TrackingSimProgress, PagesMoveOnPerNumberAndCode) {
    SimProcess sim({"--scenario", kScenario});
    ASSERT_TRUE(sim.running());
    EXPECT_EQ(lastRecords(sim, "yuantong", "STILL001", 2),
              (std::vector<std::string>{"【杭州市】已揽收", "【杭州市】已揽收"}));
    EXPECT_EQ(lastRecords(sim, "zhongtong", "MOVES001", 2), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(lastRecords(sim, "yuantong", "MOVES001", 4),
              (std::vector<std::string>{"【杭州市】已揽收", "【上海市】派件员：李四 正在为您派件",
                                        "【上海市】已签收，签收人：本人",
                                        "【上海市】已签收，签收人：本人"}));
    EXPECT_EQ(detailPage(sim, "alpha", "RAWNEXT"), "<html>第一版</html>");
    EXPECT_EQ(detailPage(sim, "alpha", "RAWNEXT"), "<html>第二版</html>");
    EXPECT_EQ(detailPage(sim, "alpha", "RAWNEXT"), "<html>第二版</html>");
}

// A malformed "then" stops the start with a message naming the place.
TEST(TrackingSimProgress, MalformedSequenceStopsTheStart) {
#ifdef _WIN32
    GTEST_SKIP() << "starts tracking-sim through a POSIX shell's quoting";
#endif
    const fs::path file = fs::temp_directory_path() / "tarnelo-progress-bad.json";
    struct Case {
        const char* scenario;
        const char* message;
    };
    const std::vector<Case> cases = {
        {R"({"numbers": {"N": {"pages": {"a": {"events": [], "then": {}}}}}})",
         "numbers.N.pages.a.then"},
        {R"({"numbers": {"N": {"pages": {"a": {"then": [{"then": []}]}}}}})",
         "numbers.N.pages.a.then[0]"},
        {R"({"numbers": {"N": {"pages": {"a": {"then": [7]}}}}})", "numbers.N.pages.a.then[0]"},
    };
    for (const Case& c : cases) {
        std::ofstream(file) << c.scenario;
        std::string output;
        FILE* pipe = ::popen(
            (testing::trackingSimPath() + " --port 0 --scenario '" + file.string() + "' 2>&1")
                .c_str(),
            "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        EXPECT_NE(::pclose(pipe), 0) << c.scenario;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
    }
    fs::remove(file);
}

}  // namespace
}  // namespace tarnelo
