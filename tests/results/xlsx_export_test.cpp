// The .xlsx export: chosen by the name's extension, written through the same atomic
// replacement and checks as the .xls export; the .xls row limit that points to it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/result_row.h"
#include "results/history_export.h"
#include "results/xls_export.h"
#include "results/xlsx_workbook.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace tarnelo {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

const std::string kZipMagic("PK\x03\x04", 4);
const std::string kCompoundMagic("\xD0\xCF\x11\xE0", 4);

const std::vector<ExportRow> kRows = {
    {"1", "YT2045857126413", "2024-05-06 18:31:20", "圆通速递",
     "【杭州市】快件已由“菜鸟驿站”代收，取件码 5-2-301", "已签收", "已签收"},
    {"2", "SF1402457723318", "", "顺丰速运", R"(It's "quoted", <tag> & more)", "派送中", ""},
    {"3", "line\nbreak", "2024-05-06\r\n10:00", "=1+2", "\x80 bad \xFF bytes", "😀 𠮷", "@"},
    {"4", "", "", "", std::string(kMaxExportCellUnits, 'z'), "", ""},
};

// A parcel with `count` events, "第 N 条记录" each.
ResultRow manyEvents(int count) {
    ResultRow row;
    row.cells[kColumnNumber] = "YT70000";
    row.cells[kColumnCarrier] = "圆通速递";
    row.cells[kColumnState] = "运输中";
    for (int i = 1; i <= count; ++i) {
        row.history.push_back("2026-12-10 09:30:00 第 " + std::to_string(i) + " 条记录");
    }
    return row;
}

// The extension alone picks the format, in any case; the name's other dots do not count.
TEST(XlsxExport, ExtensionChoosesTheFormat) {
    if (!xlsxSupported()) {
        GTEST_SKIP() << "built without libxlsxwriter";
    }
    struct Case {
        const char* name;
        const std::string& magic;
    };
    const std::vector<Case> cases = {
        {"a.xlsx", kZipMagic},     {"结果.XLSX", kZipMagic},       {"b.XlSx", kZipMagic},
        {"c.xls", kCompoundMagic}, {"d.xlsx.xls", kCompoundMagic}, {"e.xlsxx", kCompoundMagic},
        {"xlsx", kCompoundMagic},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(exportWorkbook(folder / c.name, kRows).status, ExportStatus::Ok);
        EXPECT_EQ(readFile(folder / c.name).substr(0, 4), c.magic);
    }
    // Nothing but the workbooks: the temporary files are gone.
    EXPECT_EQ(folder.fileCount(), cases.size());
}

// More events than a .xls sheet holds: refused before writing, with a pointer to .xlsx;
// the .xlsx workbook takes them all.
TEST(XlsxExport, SeventyThousandEventsGoToXlsxOnly) {
    const ResultRow row = manyEvents(70000);
    TempFolder folder;
    writeFile(folder / "history.xls", "an older file");
    const ExportOutcome refused = exportHistoryWorkbook(folder / "history.xls", {row});
    EXPECT_EQ(refused.status, ExportStatus::TooManyRows);
    EXPECT_THAT(refused.message, HasSubstr("70000"));
    EXPECT_THAT(refused.message, HasSubstr("65535"));
    EXPECT_THAT(refused.message, HasSubstr(".xlsx"));
    EXPECT_EQ(readFile(folder / "history.xls"), "an older file");
    EXPECT_EQ(folder.fileCount(), 1u);

    if (!xlsxSupported()) {
        GTEST_SKIP() << "built without libxlsxwriter";
    }
    std::size_t lastProgress = 0;
    const ExportOutcome written = exportHistoryWorkbook(
        folder / "history.xlsx", {row},
        [&lastProgress](std::size_t done, std::size_t) { lastProgress = done; });
    ASSERT_EQ(written.status, ExportStatus::Ok) << written.message;
    EXPECT_EQ(lastProgress, 70000u);
    EXPECT_EQ(readFile(folder / "history.xlsx").substr(0, 4), kZipMagic);
    EXPECT_EQ(folder.fileCount(), 2u);
}

TEST(XlsxExport, RowLimitsDependOnTheName) {
    EXPECT_EQ(maxExportRows("a.xls"), kMaxExportRows);
    EXPECT_EQ(maxExportRows("a.XLSX"), kMaxXlsxDataRows);
    EXPECT_THAT(tooManyRowsMessage("a.xls", 65536), HasSubstr("请改为导出 Excel 工作簿 (.xlsx)"));
    EXPECT_THAT(tooManyRowsMessage("a.xlsx", 2000000), HasSubstr("1048575"));
}

// A target that cannot be written gives the messages of the .xls export, and nothing is
// left behind.
TEST(XlsxExport, UnwritableTargetsKeepTheirMessages) {
    if (!xlsxSupported()) {
        GTEST_SKIP() << "built without libxlsxwriter";
    }
    TempFolder folder;
    fs::create_directories(folder / "folder.xlsx");
    ExportOutcome outcome = exportWorkbook(folder / "folder.xlsx", kRows);
    EXPECT_EQ(outcome.status, ExportStatus::CannotCreate);
    EXPECT_EQ(outcome.message, std::string(kExportCannotCreateMessage) + "目标是一个文件夹");
    outcome = exportWorkbook(folder / "missing" / "a.xlsx", kRows);
    EXPECT_EQ(outcome.message, std::string(kExportCannotCreateMessage) + "文件夹不存在");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"folder.xlsx"});
}

}  // namespace
}  // namespace tarnelo
