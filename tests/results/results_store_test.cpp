// The results file: what it keeps, how it is replaced, and what happens to one that
// cannot be used.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "results/last_good_answer.h"
#include "results/results_store.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace tarnelo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// A fixed instant used as the save time and as "now" for every load, so row times, the local-time
// stamp in a moved-aside name and the JSON numbers checked below (such as 1'765'461'900 - 180 for
// three minutes earlier) are all predictable.
const WallClock::time_point kNow = WallClock::time_point(1'765'461'900s);

// Three rows that between them fill every stored field: a carried-over answer with history,
// reminders and all seven colours, a row of text that needs escaping, and a failure with a network
// error; each row's time differs from savedAt so a round trip shows times are kept per row.
SavedResults sampleResults() {
    SavedResults results;
    results.savedAt = kNow;

    QueriedRow delivered;
    delivered.row.cells = {"1",
                           "YT2045857126413",
                           "2026-12-11 14:05:00",
                           "圆通速递",
                           "【杭州市】快件已由“菜鸟驿站”代收，取件码 5-2-301",
                           "已签收",
                           "已签收"};
    delivered.row.colours = {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF};
    delivered.row.carrierCode = "yuantong";
    delivered.row.history = {"2026-12-09 08:00:00 已揽收", "2026-12-11 14:05:00 【杭州市】已签收"};
    // Reminders are set only so that expectSameRows can show they are not written to the file.
    delivered.row.reminders = {"快递名称：圆通速递   快递单号：YT2045857126413\r\n"};
    delivered.queriedAt = kNow - 3min;
    delivered.carriedOver = true;

    QueriedRow awkward;
    // Newline, quotes, backslash, tab, CR LF and characters outside the Basic Multilingual Plane,
    // all of which need escaping or surrogate pairs somewhere between a row and its JSON text.
    awkward.row.cells = {"2", "line\nbreak \"quoted\" \\ 😀 𠮷", "", "", "tab\there\r\n", "", ""};
    // Only the state colour is set; the other entries keep the ResultRow default, which must also
    // survive the round trip.
    awkward.row.colours[kColumnState] = 0x9000FF;
    awkward.queriedAt = kNow;

    QueriedRow failed;
    failed.row.cells = {"3", "SF1", "", "", "网络错误：连接超时", "查询失败", "异常"};
    failed.row.networkError = "连接超时";
    failed.queriedAt = kNow - 1s;

    results.rows = {delivered, awkward, failed};
    return results;
}

// Compares every field the file keeps, one by one with the row index in each message, rather than
// whole rows: reminders must come back empty whatever was saved, and lastGood is checked
// separately by the tests that set it. The size is asserted first so the indexing below stays in
// range.
void expectSameRows(const std::vector<QueriedRow>& actual,
                    const std::vector<QueriedRow>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].row.cells, expected[i].row.cells) << i;
        EXPECT_EQ(actual[i].row.colours, expected[i].row.colours) << i;
        EXPECT_EQ(actual[i].row.carrierCode, expected[i].row.carrierCode) << i;
        EXPECT_EQ(actual[i].row.history, expected[i].row.history) << i;
        EXPECT_EQ(actual[i].row.networkError, expected[i].row.networkError) << i;
        EXPECT_EQ(actual[i].queriedAt, expected[i].queriedAt) << i;
        EXPECT_EQ(actual[i].carriedOver, expected[i].carriedOver) << i;
        EXPECT_TRUE(actual[i].row.reminders.empty()) << i;  // they belong to their run
    }
}

// Everything a row shows comes back as it was, in a folder the save creates.
TEST(ResultsStore, SavedRowsLoadBackUnchanged) {
    TempFolder folder;
    // The folder does not exist yet and both names are non-ASCII, so the save has to create the
    // parent folder and handle a non-ASCII path.
    const fs::path file = folder / "数据/查询结果.json";
    const SavedResults saved = sampleResults();
    // An empty string means the save succeeded; anything else is the reason it failed.
    ASSERT_EQ(saveResults(file, saved), "");

    const ResultsLoad load = loadResults(file, kNow);
    ASSERT_EQ(load.status, ResultsLoadStatus::Ok) << load.reason;
    EXPECT_EQ(load.results.savedAt, saved.savedAt);
    expectSameRows(load.results.rows, saved.rows);
    // A load that succeeds has no note to show the user.
    EXPECT_EQ(resultsLoadNote(load), "");
}

// A row standing in for an earlier answer is kept as that answer with the failure apart,
// and comes back as the same row: the answer's cells marked old, the failure's time as the
// row's time, the answer's own time kept.
TEST(ResultsStore, FailureKeepsTheLastGoodAnswerApart) {
    const QueriedRow answer = sampleResults().rows[0];
    auto good = std::make_shared<LastGoodAnswer>(LastGoodAnswer{answer.row, answer.queriedAt});
    SavedResults saved;
    saved.savedAt = kNow;
    // The aggregate is {row, queriedAt, carriedOver}: the failure happened at kNow, while the kept
    // answer dates from kNow - 3min.
    saved.rows = {{rowKeepingAnswer("1", "YT2045857126413", "HTTP 500", good), kNow, false}};

    // The text is parsed rather than read back, to check the layout on disk itself.
    const json written = json::parse(resultsToJson(saved));
    const json& row = written["rows"][0];
    // The row is written as the answer: the answer's cells, no top-level network error and the
    // answer's time (1'765'461'900 - 180). The failure is a separate object holding its own error
    // and its own time, kNow.
    EXPECT_EQ(row["cells"], json(answer.row.cells));
    EXPECT_EQ(row["networkError"], "");
    EXPECT_EQ(row["queriedAt"], 1'765'461'900 - 180);
    EXPECT_EQ(row["failure"], (json{{"networkError", "HTTP 500"}, {"at", 1'765'461'900}}));

    const ResultsRead read = resultsFromJson(written.dump());
    ASSERT_EQ(read.status, ResultsReadStatus::Ok) << read.reason;
    // Reading rebuilds the row rowKeepingAnswer produced, with the failure's time as queriedAt,
    // even though the top-level fields hold the answer's.
    expectSameRows(read.results.rows, saved.rows);
    const ResultRow& back = read.results.rows[0].row;
    ASSERT_NE(back.lastGood, nullptr);
    EXPECT_EQ(back.lastGood->answeredAt, answer.queriedAt);
    EXPECT_EQ(back.lastGood->row.cells, answer.row.cells);
    EXPECT_EQ(back.networkError, "HTTP 500");
}

// A file written before failures were kept apart reads as it always did.
TEST(ResultsStore, EarlierFileLayoutStillReads) {
    // The earlier layout has version 1 and no "failure" key, gives a failed row's error at the top
    // level, and writes null for colours that were never set.
    const std::string earlier = R"({
 "format": "tarnelo-results",
 "rows": [
  {
   "carriedOver": false,
   "carrierCode": "",
   "cells": ["1", "SF1", "", "", "网络错误：连接超时", "查询失败", "异常"],
   "colours": [null, null, null, null, null, null, null],
   "history": [],
   "networkError": "连接超时",
   "queriedAt": 1765461899
  }
 ],
 "savedAt": 1765461900,
 "version": 1
})";
    const ResultsRead read = resultsFromJson(earlier);
    ASSERT_EQ(read.status, ResultsReadStatus::Ok) << read.reason;
    ASSERT_EQ(read.results.rows.size(), 1u);
    EXPECT_EQ(read.results.rows[0].row.networkError, "连接超时");
    // With no "failure" object, the error stays on the row and there is no kept answer.
    EXPECT_EQ(read.results.rows[0].row.lastGood, nullptr);
    EXPECT_EQ(read.results.savedAt, kNow);
}

// The shape is checked while reading: a file goes aside at the first value that does not
// fit, whatever follows (here text that is not even JSON), without being read as a whole.
TEST(ResultsStore, WrongShapeIsToldAtTheFirstValueThatDoesNotFit) {
    // 100,000 unclosed brackets: the text is not JSON as a whole, so a case can only get a shape
    // verdict from what comes before them.
    const std::string rest(100000, '[');
    struct Case {
        std::string text;
        ResultsReadStatus status;
    };
    // A top-level array, or a "rows" key met before any "format", is Foreign; a version above the
    // one understood is TooNew once the format matches; a row that is not an object, or a cell
    // that is not a string, is Damaged.
    const std::vector<Case> cases = {
        {"[" + rest, ResultsReadStatus::Foreign},
        {R"({"rows": [)" + rest, ResultsReadStatus::Foreign},
        {R"({"format": "tarnelo-results", "version": 9, "rows": [)" + rest,
         ResultsReadStatus::TooNew},
        {R"({"format": "tarnelo-results", "rows": [[)" + rest, ResultsReadStatus::Damaged},
        {R"({"format": "tarnelo-results", "rows": [{"cells": [1, )" + rest,
         ResultsReadStatus::Damaged},
    };
    for (const Case& c : cases) {
        const ResultsRead read = resultsFromJson(c.text);
        EXPECT_EQ(read.status, c.status) << c.text.substr(0, 60);
        // A reason other than "not JSON" shows the verdict came from the shape check, not from the
        // parse failing on the tail.
        EXPECT_NE(read.reason, "not JSON") << c.text.substr(0, 60);
    }
}

// A file left on disk gives each number's latest row when asked, read again from the file:
// the same rows as loading it whole, in the layout written now and in the earlier one.
TEST(ResultsStore, RowsOnDiskAreTheLatestRowOfEachNumber) {
    TempFolder folder;
    SavedResults saved = sampleResults();
    // A second row for the first number, with its own sequence and record and appended last, so
    // the latest row for that number is index 3, not index 0.
    QueriedRow again = saved.rows[0];
    again.row.cells[kColumnSeq] = "4";
    again.row.cells[kColumnRecord] = "later";
    saved.rows.push_back(again);
    // Row 1 becomes a failure that keeps its own earlier self as the answer, dated an hour before
    // kNow, so the lookup must also bring back lastGood.
    auto good = std::make_shared<LastGoodAnswer>(LastGoodAnswer{saved.rows[1].row, kNow - 1h});
    saved.rows[1] = {
        rowKeepingAnswer("2", saved.rows[1].row.cells[kColumnNumber], "HTTP 500", good), kNow,
        false};
    const fs::path file = folder / "state.json";
    // The file is written once compact and once indented (dump(1)), so lookups must not depend on
    // how the JSON is spaced.
    for (const bool pretty : {false, true}) {
        const std::string text = resultsToJson(saved);
        writeFile(file, pretty ? json::parse(text).dump(1) : text);
        ResultsOnDisk rows;
        const ResultsLoad load = rows.load(file, kNow);
        ASSERT_EQ(load.status, ResultsLoadStatus::Ok) << load.reason;
        // load leaves results.rows empty: ResultsOnDisk reads rows again from the file when latest
        // is asked, not from the load.
        EXPECT_TRUE(load.results.rows.empty());
        // Index 0 is skipped because its number's latest row is index 3.
        for (const std::size_t i : {std::size_t(1), std::size_t(2), std::size_t(3)}) {
            const std::optional<QueriedRow> row =
                rows.latest(saved.rows[i].row.cells[kColumnNumber]);
            ASSERT_TRUE(row.has_value()) << i;
            expectSameRows({*row}, {saved.rows[i]});
            EXPECT_EQ(row->row.lastGood != nullptr, i == 1) << i;
        }
        EXPECT_FALSE(rows.latest("NOT THERE").has_value());
        rows.close();
        // After close, latest finds nothing, even for a number that is in the file.
        EXPECT_FALSE(rows.latest(saved.rows[2].row.cells[kColumnNumber]).has_value());
    }

    // A damaged file goes aside when loaded through ResultsOnDisk, the same as through
    // loadResults.
    writeFile(file, "{\"format\": \"tarnelo-results\", \"rows\": [");
    ResultsOnDisk damaged;
    EXPECT_EQ(damaged.load(file, kNow).status, ResultsLoadStatus::MovedAside);
    EXPECT_FALSE(fs::exists(file));
}

TEST(ResultsStore, SavingReplacesTheOldFileAndLeavesNothingElse) {
    TempFolder folder;
    const fs::path file = folder / "results.json";
    // The old content is not JSON, so replacing it cannot depend on reading it first.
    writeFile(file, "old");
    SavedResults one = sampleResults();
    one.rows.resize(1);
    ASSERT_EQ(saveResults(file, one), "");
    // Only the target name is left in the folder, so no temporary or backup file stays beside it.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"results.json"});
    expectSameRows(loadResults(file, kNow).results.rows, one.rows);
}

// A save that cannot happen says why and leaves the old file as it was.
TEST(ResultsStore, FailedSaveKeepsThePreviousFile) {
    TempFolder folder;
    writeFile(folder / "plain-file", "x");
    // The parent path is a regular file, so no folder can be created there.
    EXPECT_NE(saveResults(folder / "plain-file/results.json", sampleResults()), "");

    // A folder stands where the file should go, so it cannot be replaced by a file.
    fs::create_directory(folder / "results.json");
    EXPECT_NE(saveResults(folder / "results.json", sampleResults()), "");

#ifndef _WIN32
    if (::geteuid() != 0) {  // root writes into read-only folders
        fs::create_directory(folder / "locked");
        writeFile(folder / "locked/results.json", "previous");
        // Read and search permission without write lets the old file be read but nothing be
        // created in the folder.
        fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_NE(saveResults(folder / "locked/results.json", sampleResults()), "");
        // Write permission comes back before the checks, so the old file can be read and the
        // temporary folder removed.
        fs::permissions(folder / "locked", fs::perms::owner_all);
        EXPECT_EQ(readFile(folder / "locked/results.json"), "previous");
        // Exactly one entry means the failed save left no temporary file behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder / "locked"), {}), 1);
    }
#endif
}

// Text that is not valid UTF-8 is stored with U+FFFD rather than failing the save.
TEST(ResultsStore, InvalidUtf8IsReplacedOnSave) {
    SavedResults results;
    results.rows.resize(1);
    // 0xFF never occurs in UTF-8, so this cell cannot be written to JSON as it stands.
    results.rows[0].row.cells[kColumnRecord] =
        "a\xFF"
        "b";
    const ResultsRead read = resultsFromJson(resultsToJson(results));
    ASSERT_EQ(read.status, ResultsReadStatus::Ok) << read.reason;
    // EF BF BD is U+FFFD in UTF-8; the bytes around the bad one are kept.
    EXPECT_EQ(read.results.rows[0].row.cells[kColumnRecord],
              "a\xEF\xBF\xBD"
              "b");
}

// Each unusable text gives a status, a non-empty reason and no rows at all, even when rows before
// the problem would have read. Text that is not JSON is Damaged, JSON of another kind is Foreign,
// a higher version is TooNew, and every other wrong value or type is Damaged.
TEST(ResultsStore, UnusableTextIsAnErrorValue) {
    const std::string valid = resultsToJson(sampleResults());
    // The valid file with one change made to it.
    const auto changed = [&](const std::function<void(json&)>& change) {
        json document = json::parse(valid);
        change(document);
        return document.dump();
    };
    struct Case {
        std::string text;
        ResultsReadStatus status;
    };
    // A non-string format counts as Foreign, while a version that is a string, 0 or missing is
    // Damaged. Colours must be exactly seven entries of an accepted form, a bare number included
    // among the rejected ones. Times must be whole non-negative numbers within a limit that
    // 99999999999 exceeds. A failure must be an object with a string error and a valid time.
    const std::vector<Case> cases = {
        {"", ResultsReadStatus::Damaged},
        {valid.substr(0, valid.size() / 2), ResultsReadStatus::Damaged},
        {"\xFF\xFE{", ResultsReadStatus::Damaged},
        {"[1, 2]", ResultsReadStatus::Foreign},
        {R"({"name": "something else"})", ResultsReadStatus::Foreign},
        {changed([](json& d) { d["format"] = "tarnelo-settings"; }), ResultsReadStatus::Foreign},
        {changed([](json& d) { d["format"] = 1; }), ResultsReadStatus::Foreign},
        {changed([](json& d) { d["version"] = 2; }), ResultsReadStatus::TooNew},
        {changed([](json& d) { d["version"] = "1"; }), ResultsReadStatus::Damaged},
        {changed([](json& d) { d["version"] = 0; }), ResultsReadStatus::Damaged},
        {changed([](json& d) { d.erase("version"); }), ResultsReadStatus::Damaged},
        {changed([](json& d) { d.erase("savedAt"); }), ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"] = json::object(); }), ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0] = "row"; }), ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0]["cells"].erase(0); }), ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0]["cells"][0] = 1; }), ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0]["colours"][0] = "blue"; }), ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0]["colours"][0] = "#00FFGG"; }),
         ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0]["colours"][0] = 255; }), ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0]["colours"].push_back(nullptr); }),
         ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0].erase("carrierCode"); }), ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0]["history"].push_back(7); }),
         ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0]["networkError"] = nullptr; }),
         ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0]["queriedAt"] = -1; }), ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0]["queriedAt"] = 99999999999LL; }),
         ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0]["queriedAt"] = 1.5; }), ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0]["carriedOver"] = 1; }), ResultsReadStatus::Damaged},
        {changed([](json& d) { d["rows"][0]["failure"] = "HTTP 500"; }),
         ResultsReadStatus::Damaged},
        {changed([](json& d) {
             d["rows"][0]["failure"] = {{"networkError", "HTTP 500"}};
         }),
         ResultsReadStatus::Damaged},
        {changed([](json& d) {
             d["rows"][0]["failure"] = {{"networkError", 1}, {"at", 1}};
         }),
         ResultsReadStatus::Damaged},
        {changed([](json& d) {
             d["rows"][0]["failure"] = {{"networkError", "x"}, {"at", -1}};
         }),
         ResultsReadStatus::Damaged},
    };
    for (const Case& c : cases) {
        const ResultsRead read = resultsFromJson(c.text);
        EXPECT_EQ(read.status, c.status) << c.text;
        EXPECT_NE(read.reason, "") << c.text;
        EXPECT_TRUE(read.results.rows.empty()) << c.text;
    }
}

// A damaged file is moved aside with its bytes intact, so a later save cannot destroy it.
TEST(ResultsStore, DamagedFileIsMovedAside) {
    TempFolder folder;
    const fs::path file = folder / "results.json";
    // Valid JSON cut short after its format and version, so only the damage decides the outcome.
    writeFile(file, "{\"format\": \"tarnelo-results\", \"version\": 1, \"rows\": [");

    const ResultsLoad load = loadResults(file, kNow);
    EXPECT_EQ(load.status, ResultsLoadStatus::MovedAside);
    EXPECT_TRUE(load.results.rows.empty());
    EXPECT_FALSE(fs::exists(file));
    // The moved name carries the local time of the "now" given to loadResults, formatted to the
    // second.
    const std::tm local = toLocalTime(kNow);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string movedName = std::string("results.json.damaged-") + stamp;
    EXPECT_EQ(load.movedTo, folder / movedName);
    EXPECT_EQ(readFile(load.movedTo),
              "{\"format\": \"tarnelo-results\", \"version\": 1, \"rows\": [");
    // The note names the file kept aside, without its folder.
    EXPECT_EQ(resultsLoadNote(load), "上次的查询结果无法读取，已另存为 " + movedName);

    // A second damaged file in the same second does not overwrite the first one kept aside.
    writeFile(file, "garbage");
    // Same "now", so the same stamp: the second copy gets the suffix "-2" instead of replacing the
    // first.
    const ResultsLoad again = loadResults(file, kNow);
    EXPECT_EQ(again.status, ResultsLoadStatus::MovedAside);
    EXPECT_EQ(again.movedTo, folder / (movedName + "-2"));
    EXPECT_EQ(readFile(again.movedTo), "garbage");
    EXPECT_EQ(readFile(load.movedTo),
              "{\"format\": \"tarnelo-results\", \"version\": 1, \"rows\": [");
}

TEST(ResultsStore, MissingOrUnreadableFileIsLeftAlone) {
    TempFolder folder;
    // A missing file is normal on a first start, so it gets no note.
    const ResultsLoad missing = loadResults(folder / "results.json", kNow);
    EXPECT_EQ(missing.status, ResultsLoadStatus::Missing);
    EXPECT_EQ(resultsLoadNote(missing), "");

    fs::create_directory(folder / "results.json");
    // A folder at the file's path cannot be read as a file; it is left where it is, not moved
    // aside, and the user gets a note.
    const ResultsLoad folderThere = loadResults(folder / "results.json", kNow);
    EXPECT_EQ(folderThere.status, ResultsLoadStatus::Unreadable);
    EXPECT_TRUE(fs::is_directory(folder / "results.json"));
    EXPECT_EQ(resultsLoadNote(folderThere), "上次的查询结果无法打开，已忽略");
}

TEST(ResultsStore, LastRunStatusText) {
    // Only the date and time fields are set; the rest stay zero.
    const auto local = [](int year, int month, int day, int hour, int minute) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        return tm;
    };
    const std::tm now = local(2026, 12, 12, 9, 0);
    // A date in the same year as now leaves out the year; hours and minutes are two digits and the
    // count is shown even when 0.
    EXPECT_EQ(lastRunStatusText(local(2026, 12, 11, 14, 5), now, 41),
              "上次查询：12月11日 14:05，共41个快递单号");
    EXPECT_EQ(lastRunStatusText(local(2026, 1, 2, 0, 0), now, 0),
              "上次查询：1月2日 00:00，共0个快递单号");
    // A date in an earlier year includes the year.
    EXPECT_EQ(lastRunStatusText(local(2025, 12, 31, 23, 59), now, 1),
              "上次查询：2025年12月31日 23:59，共1个快递单号");
}

}  // namespace
}  // namespace tarnelo
