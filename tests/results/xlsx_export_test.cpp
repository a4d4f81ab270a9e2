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
#include "support/export_rows.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace tarnelo {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::manyEvents;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

const std::string kZipMagic("PK\x03\x04", 4);
const std::string kCompoundMagic("\xD0\xCF\x11\xE0", 4);

const std::vector<ExportRow>& kRows = testing::awkwardExportRows();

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
