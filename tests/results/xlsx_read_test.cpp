// The .xlsx export read back with readers we did not write: openpyxl (run by
// /usr/bin/python3, where Debian's python3-openpyxl lives) and LibreOffice.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/result_row.h"
#include "net/text.h"
#include "results/history_export.h"
#include "results/xls_export.h"
#include "results/xls_workbook.h"
#include "results/xlsx_workbook.h"
#include "support/export_rows.h"
#include "support/file_bytes.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "support/test_locations.h"

namespace tarnelo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;
using testing::kPython;
using testing::manyEvents;
using testing::readFile;
using testing::runCommand;
using testing::shellQuoted;
using testing::TempFolder;
using testing::writeFile;

// The reader script is looked up one level above the test data folder, under results. The path is
// not normalised, so the ".." stays in the command line.
const fs::path kReaderScript = fs::path(testing::testDataDir()) / ".." / "results" / "xlsx_read.py";
// Each openpyxl test checks this first and skips, rather than fails, when the module cannot be
// imported.
bool haveOpenpyxl() {
    return testing::pythonHasModule("openpyxl");
}

// Runs the script as "python script mode file" with both paths shell-quoted, then parses its
// standard output as JSON. The default mode "workbook" reports the whole book; the history test
// asks for "lastrow". On a non-zero exit it returns an empty object instead of parsing output that
// may not be JSON.
json readWithOpenpyxl(const fs::path& file, const char* mode = "workbook") {
    const auto [status, output] =
        runCommand(std::string(kPython) + " " + shellQuoted(kReaderScript) + " " + mode + " " +
                   shellQuoted(file));
    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions returning
    // void. The script's output is attached to the failure.
    EXPECT_EQ(status, 0) << output;
    return status == 0 ? json::parse(output) : json::object();
}

// What LibreOffice's CSV shows for a cell: invalid UTF-8 as U+FFFD, and every line break
// as "\n".
std::string shownText(const std::string& cell) {
    std::string text = toValidUtf8(cell);
    // Each pass searches from the start again. The loop ends because the replacement never adds a
    // '\r'. For example, "a\r\nb\rc" becomes "a\nb\nc".
    for (std::size_t at; (at = text.find('\r')) != std::string::npos;) {
        // Replaces two characters when the CR is followed by an LF, so the pair turns into one
        // "\n". The bound check keeps a trailing CR from reading past the end.
        text.replace(at, at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1, "\n");
    }
    return text;
}

// Shared by every test here. Row 1 is the one given a label in the labelled variant.
const std::vector<ExportRow>& kRows = testing::awkwardExportRows();

// The fixed column titles, with the label column's title appended only when labelled, giving the 7
// or 8 title cells expected in row 1.
std::vector<std::string> titles(bool labelled) {
    std::vector<std::string> out(kColumnTitles.begin(), kColumnTitles.end());
    if (labelled) {
        out.emplace_back(kLabelColumnTitle);
    }
    return out;
}

// Cells, sheets, column widths as in the .xls export, the title row's look; column H only
// when some row has a label.
TEST(XlsxExport, OpenpyxlReadsCellsWidthsAndLabels) {
    if (!haveOpenpyxl()) {
        GTEST_SKIP() << "python3-openpyxl is not installed";
    }
    TempFolder folder;
    // Both variants run in one test; the trace tags each failure with the variant it came from.
    for (const bool labelled : {false, true}) {
        SCOPED_TRACE(labelled ? "labelled" : "plain");
        // One label per row, all empty in the plain variant. So a workbook with only empty labels
        // must still come out with 7 columns.
        std::vector<std::string> labels(kRows.size());
        if (labelled) {
            labels[1] = "张三的书";
        }
        // Non-ASCII file names check that the export handles such paths.
        const fs::path file = folder / (labelled ? "标签.xlsx" : "结果.xlsx");
        const ExportOutcome outcome = exportLabelledWorkbook(file, kRows, labels);
        ASSERT_EQ(outcome.status, ExportStatus::Ok) << outcome.message;
        EXPECT_EQ(outcome.message, kExportOkMessage);

        const json book = readWithOpenpyxl(file);
        EXPECT_EQ(book["sheets"], json::array({"Sheet1", "Sheet2", "Sheet3"}));
        const std::size_t columns = labelled ? 8 : 7;
        EXPECT_EQ(book["columns"], columns);
        const json& cells = book["cells"];
        // One title row plus one row per exported row.
        ASSERT_EQ(cells.size(), kRows.size() + 1);
        EXPECT_EQ(cells[0].get<std::vector<std::string>>(), titles(labelled));
        for (std::size_t r = 0; r < kRows.size(); ++r) {
            ASSERT_EQ(cells[r + 1].size(), columns);
            // Only the first kColumnCount cells are compared with the source. Invalid UTF-8 is
            // expected to come back replaced, but, unlike shownText, line breaks are not
            // normalised.
            for (std::size_t c = 0; c < kColumnCount; ++c) {
                // Carriage returns are kept (stored as "_x000D_").
                EXPECT_EQ(cells[r + 1][c], toValidUtf8(kRows[r][c])) << r << "," << c;
            }
            // The label sits in the eighth cell, index 7, column H.
            if (labelled) {
                EXPECT_EQ(cells[r + 1][7], labels[r]);
            }
        }

        // Widths within a pixel (1/7 character) of what the .xls file states.
        const char* letters = "ABCDEFGH";
        for (std::size_t c = 0; c < columns; ++c) {
            // Widths are stated in 1/256 of a character. Column H takes 24 * 256, which is 24
            // characters; columns past kColumnWidths other than H take kOtherColumnWidth.
            const double xls =
                (c < kColumnWidths.size() ? kColumnWidths[c]
                                          : (c == 7 ? 24 * 256 : kOtherColumnWidth)) /
                256.0;
            // columns is at most 8, so the index stays within "ABCDEFGH".
            const std::string letter(1, letters[c]);
            ASSERT_TRUE(book["widths"].contains(letter)) << letter;
            EXPECT_NEAR(book["widths"][letter].get<double>(), xls, 1.0 / 7) << letter;
        }
        EXPECT_EQ(book["titleHeight"], 51);
        // formats is indexed by row, then column. [0][0] is the title cell A1, and [1][1] is a
        // cell of the first data row.
        const json& title = book["formats"][0][0];
        EXPECT_EQ(title["font"], "宋体");
        EXPECT_EQ(title["bold"], true);
        EXPECT_EQ(title["size"], 12);
        EXPECT_EQ(title["format"], "@");
        EXPECT_EQ(title["horizontal"], "center");
        // The record column's title is left-aligned, while the other titles are centred.
        EXPECT_EQ(book["formats"][0][kColumnRecord]["horizontal"], "left");
        const json& data = book["formats"][1][1];
        EXPECT_EQ(data["bold"], false);
        EXPECT_EQ(data["format"], "@");
    }
}

// 70,000 events, more than a .xls sheet holds, in one .xlsx sheet.
TEST(XlsxExport, OpenpyxlReadsSeventyThousandEvents) {
    if (!haveOpenpyxl()) {
        GTEST_SKIP() << "python3-openpyxl is not installed";
    }
    TempFolder folder;
    ASSERT_EQ(exportHistoryWorkbook(folder / "history.xlsx", {manyEvents(70000)}).status,
              ExportStatus::Ok);
    // "lastrow" mode reports the row and column counts, the second row and the last row, without
    // dumping every cell.
    const json sheet = readWithOpenpyxl(folder / "history.xlsx", "lastrow");
    // 70001 is one title row plus the 70000 events.
    EXPECT_EQ(sheet["rows"], 70001);
    EXPECT_EQ(sheet["columns"], 5);
    EXPECT_EQ(sheet["second"],
              json::array({"YT70000", "圆通速递", "2026-12-10 09:30:00", "第 1 条记录", "运输中"}));
    // The last row's record text carries the number 70000, so the events were written in order
    // with none dropped.
    EXPECT_EQ(sheet["last"][3], "第 70000 条记录");
}

// LibreOffice reads every cell text of the .xlsx workbook.
TEST(XlsxExport, LibreOfficeReadsEveryCellText) {
    if (!testing::haveLibreOffice()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    TempFolder folder;
    ASSERT_EQ(exportWorkbook(folder / "full.xlsx", kRows).status, ExportStatus::Ok);
    // A profile folder inside the temporary folder keeps the conversion apart from any user
    // profile. "2>&1" brings error output into the message shown when the status is non-zero.
    const std::string command =
        "soffice -env:UserInstallation=file://" + (folder.path() / "lo-profile").string() +
        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " +
        shellQuoted(folder.path()) + " " + shellQuoted(folder / "full.xlsx") + " 2>&1";
    const auto [status, output] = runCommand(command);
    ASSERT_EQ(status, 0) << output;
    // Each cell quoted where CSV needs it; compare the rows as CSV would write them.
    std::string expected;
    // Quotes a field only when it holds a comma, a quote or a line break, doubling inner quotes;
    // for example, a"b becomes "a""b". Only '\n' is checked, because shownText has already turned
    // every CR into '\n'.
    const auto field = [](const std::string& text) {
        if (text.find_first_of(",\"\n") == std::string::npos) {
            return text;
        }
        std::string out = "\"";
        for (const char ch : text) {
            out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        }
        return out + "\"";
    };
    // Row 0 is the title row, so data row r comes from kRows[r - 1] and the loop runs to
    // kRows.size() inclusive. Only the first kColumnCount columns appear, since exportWorkbook is
    // given no labels.
    for (std::size_t r = 0; r <= kRows.size(); ++r) {
        for (std::size_t c = 0; c < kColumnCount; ++c) {
            expected += (c > 0 ? "," : "") +
                        field(r == 0 ? std::string(kColumnTitles[c]) : shownText(kRows[r - 1][c]));
        }
        expected += "\n";
    }
    // The converter names its output after the input, full.csv, in the --outdir folder.
    EXPECT_EQ(readFile(folder / "full.csv"), expected);
}

}  // namespace
}  // namespace tarnelo
