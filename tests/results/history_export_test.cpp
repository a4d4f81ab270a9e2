// The full-history export: one sheet row per tracking event, read back with xlrd.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "results/history_export.h"
#include "support/file_bytes.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "support/test_locations.h"

namespace tarnelo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::readFile;
using testing::runCommand;
using testing::TempFolder;

// The reader script lives beside the test data folder, one level up under results. It is run
// through python3 and prints the workbook it reads as JSON.
const fs::path kReaderScript = fs::path(testing::testDataDir()) / ".." / "results" / "xls_read.py";

// The module is present when a bare import exits with status zero. Its error text is thrown away,
// so a machine without xlrd skips the workbook test instead of failing it.
bool haveXlrd() {
    return runCommand("/usr/bin/python3 -c 'import xlrd' 2>/dev/null").first == 0;
}

// Only the number, carrier and state cells and the history are set. Every other cell stays empty,
// so the sheet rows can only come from these fields and the events.
ResultRow trackedRow(const std::string& number, const std::string& carrier,
                     const std::string& state, std::vector<std::string> history) {
    ResultRow row;
    row.cells[kColumnNumber] = number;
    row.cells[kColumnCarrier] = carrier;
    row.cells[kColumnState] = state;
    row.history = std::move(history);
    return row;
}

// A parcel that was not found has no history and no carrier. It still yields one sheet row, with
// empty carrier and time, and with the failure record and state.
ResultRow notFoundRow(const std::string& number) {
    ResultRow row;
    row.cells[kColumnNumber] = number;
    row.cells[kColumnRecord] = kFailureRecord;
    row.cells[kColumnState] = kFailureState;
    return row;
}

// The three parcels cover three event shapes: several full events, no events at all, and events
// that lack a record after the time or lack any space. Together they give 3 + 1 + 2 = 6 sheet
// rows.
const std::vector<ResultRow> kRows = {
    trackedRow("YT2045857126413", "圆通速递", "已签收",
               {"2026-12-09 08:00:00 【杭州市】已揽收", "2026-12-10 09:30:00 到达 杭州 转运中心",
                "2026-12-11 14:05:00 已签收，签收人：本人"}),
    notFoundRow("SF404"),
    trackedRow("JT1", "极兔速递", "运输中", {"2026-12-10 09:30:00 ", "no-spaces"}),
};

// Each event splits into its time (date and time of day) and its record; a number without
// events still gets a line.
TEST(HistoryExport, OneSheetRowPerEvent) {
    // The last two JT1 events show the split. Text ending in a space after the time of day leaves
    // an empty record. Text with no space at all becomes the whole time, again with an empty
    // record.
    const std::vector<HistorySheetRow> expected = {
        {"YT2045857126413", "圆通速递", "2026-12-09 08:00:00", "【杭州市】已揽收", "已签收"},
        {"YT2045857126413", "圆通速递", "2026-12-10 09:30:00", "到达 杭州 转运中心", "已签收"},
        {"YT2045857126413", "圆通速递", "2026-12-11 14:05:00", "已签收，签收人：本人", "已签收"},
        {"SF404", "", "", kFailureRecord, kFailureState},
        {"JT1", "极兔速递", "2026-12-10 09:30:00", "", "运输中"},
        {"JT1", "极兔速递", "no-spaces", "", "运输中"},
    };
    // An empty list gives no rows at all, not even a title row; titles belong only to the written
    // workbook.
    EXPECT_EQ(historySheetRows(kRows), expected);
    EXPECT_TRUE(historySheetRows({}).empty());
}

TEST(HistoryExport, XlrdReadsTitlesAndEveryEvent) {
    if (!haveXlrd()) {
        GTEST_SKIP() << "python3-xlrd is not installed";
    }
    TempFolder folder;
    std::vector<std::size_t> progress;
    // The callback gets the count done so far and the total. Calls 1 to 6 show one call per event
    // row, not one per parcel.
    const ExportOutcome outcome =
        exportHistoryWorkbook(folder / "走件流程.xls", kRows,
                              [&](std::size_t done, std::size_t) { progress.push_back(done); });
    ASSERT_EQ(outcome.status, ExportStatus::Ok);
    EXPECT_EQ(outcome.message, "恭喜您，导出成功！");
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));

    const auto [status, output] =
        runCommand("/usr/bin/python3 '" + kReaderScript.string() + "' workbook '" +
                   (folder / "走件流程.xls").string() + "'");
    ASSERT_EQ(status, 0) << output;
    const json book = json::parse(output);
    EXPECT_EQ(book["log"], "");
    // The workbook holds three sheets, but only the first one carries the history.
    ASSERT_EQ(book["sheets"].size(), 3u);
    const json& sheet = book["sheets"][0];
    const json& cells = sheet["cells"];
    const std::vector<HistorySheetRow> expected = historySheetRows(kRows);
    // The extra row is the title row, which sits above the event rows.
    ASSERT_EQ(cells.size(), expected.size() + 1);
    for (std::size_t c = 0; c < kHistoryColumnTitles.size(); ++c) {
        EXPECT_EQ(cells[0][c]["text"], kHistoryColumnTitles[c]);
        // Each cell names its format by xf index, and the reader keys its formats by that index
        // written as a string.
        const json& format = book["formats"][std::to_string(cells[0][c]["xf"].get<int>())];
        EXPECT_EQ(format["bold"], true);
        EXPECT_EQ(format["horizontal"], c == 3 ? 1 : 2);  // 记录 left, the others centred
    }
    for (std::size_t r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(cells[r + 1].size(), 5u);
        for (std::size_t c = 0; c < 5; ++c) {
            EXPECT_EQ(cells[r + 1][c]["text"], expected[r][c])
                << "row " << r + 1 << " column " << c;
        }
    }
    // Only the first six widths are checked; the sixth lies past the five data columns.
    const std::vector<int> widths = sheet["columnWidths"];
    EXPECT_THAT(std::vector<int>(widths.begin(), widths.begin() + 6),
                ::testing::ElementsAre(6176, 3808, 5952, 19840, 5344, 2304));
}

// The limits count events, not parcels, and say so as the list export does.
TEST(HistoryExport, LimitsAndFailuresKeepTheirMessages) {
    TempFolder folder;
    const fs::path target = folder / "history.xls";
    // The older file must survive every refused export. unchanged() also requires it to be the
    // only file in the folder, so no partial or second file may be left behind.
    std::ofstream(target) << "an older file";
    const auto unchanged = [&] {
        return readFile(target) == "an older file" && folder.fileCount() == 1;
    };

    // One parcel with one event more than the limit is refused, which shows that the limit counts
    // events, not parcels.
    const ResultRow busy = trackedRow(
        "BUSY", "", "", std::vector<std::string>(kMaxExportRows + 1, "2026-12-10 09:30:00 x"));
    ExportOutcome outcome = exportHistoryWorkbook(target, {busy});
    EXPECT_EQ(outcome.status, ExportStatus::TooManyRows);
    EXPECT_THAT(outcome.message, ::testing::HasSubstr("65535"));
    EXPECT_TRUE(unchanged());

    // kRows[0] adds three event rows, so the overlong record is the fourth data row, and that is
    // the row the message names.
    const ResultRow longRecord = trackedRow(
        "LONG", "", "", {"2026-12-10 09:30:00 " + std::string(kMaxExportCellUnits + 1, 'a')});
    outcome = exportHistoryWorkbook(target, {kRows[0], longRecord});
    EXPECT_EQ(outcome.status, ExportStatus::CellTooLong);
    EXPECT_THAT(outcome.message, ::testing::HasSubstr("第 4 行的“记录”"));
    EXPECT_TRUE(unchanged());

    // Writing into a folder that does not exist fails with CannotCreate and a fixed message.
    outcome = exportHistoryWorkbook(folder / "missing" / "history.xls", kRows);
    EXPECT_EQ(outcome.status, ExportStatus::CannotCreate);
    EXPECT_EQ(outcome.message, "数据库连接失败！文件夹不存在");
}

}  // namespace
}  // namespace tarnelo
