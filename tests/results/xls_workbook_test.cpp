// The .xls export, checked with readers we did not write: xlrd (run by /usr/bin/python3,
// where Debian's python3-xlrd lives) and LibreOffice converting to CSV.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/result_row.h"
#include "net/text.h"
#include "results/compound_file.h"
#include "results/xls_export.h"
#include "results/xls_workbook.h"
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
using testing::readFile;
using testing::runCommand;
using testing::shellQuoted;
using testing::TempFolder;
using testing::writeFile;

// The reader script sits beside this test's source folder, one level up from the test data folder.
// Each call passes it a mode word first ("workbook", "lastrow" or "streams"), then its arguments.
const fs::path kReaderScript = fs::path(testing::testDataDir()) / ".." / "results" / "xls_read.py";
// Asks the Python interpreter whether xlrd can be imported. Most xlrd tests skip when it cannot; a
// few still run their other checks first.
bool haveXlrd() {
    return testing::pythonHasModule("xlrd");
}

// Runs the reader script on one file. Both paths are shell-quoted, so names with spaces or Chinese
// characters arrive as single arguments. On a nonzero exit it records a failure that shows the
// script's output, and returns an empty object, so later lookups give null instead of a parse
// exception.
json readWithXlrd(const fs::path& file, const char* mode = "workbook") {
    const auto [status, output] =
        runCommand(std::string(kPython) + " " + shellQuoted(kReaderScript) + " " + mode + " " +
                   shellQuoted(file));
    // This is EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions
    // returning void.
    EXPECT_EQ(status, 0) << output;
    // Output is parsed only on success; on failure it may be an error trace rather than JSON.
    return status == 0 ? json::parse(output) : json::object();
}

// Joins times copies of piece, with one allocation reserved up front. For example, repeat("ab", 3)
// gives "ababab", and zero times gives an empty string.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Rows of awkward texts, then enough realistic rows of varied lengths that the shared
// string table runs over many CONTINUE records, with texts (and surrogate pairs) cut at
// every kind of place.
std::vector<ExportRow> awkwardRows() {
    // Every row has seven cells in column order, one per title. Row 8 sits exactly at the cell
    // limit, so it must still be accepted. The limits test refuses one unit more.
    std::vector<ExportRow> rows = {
        {"1", "YT2045857126413", "2024-05-06 18:31:20", "圆通速递",
         "【杭州市】快件已由“菜鸟驿站”代收，取件码 5-2-301，请及时取件", "已签收", "已签收"},
        {"2", "SF1402457723318", "2024-05-06 09:12:45", "顺丰速运",
         R"(It's "quoted", with 'single' quotes, commas, and a ; semicolon)", "派送中", "未签收"},
        {"3", "line\nbreak", "2024-05-06\r\n10:00", "中通\r快递", "第一行\n第二行\r\n第三行", "",
         ""},
        {"0004", "=1+2", "+86 138", "'leading apostrophe", "  leading and trailing blanks  ",
         "tab\there", "@"},
        {"5", "", "", "", "", "", ""},
        {"6", "😀 𠮷 emoji and rare ideographs", "é ü ß ÿ", "\x80 bad \xFF bytes \xE4\xB8", "€ ₩",
         "“全角引号”，‘单引号’", "x,y"},
        {"7", "JT0001", "", "极兔速递", repeat("派件员正在派件，请保持电话畅通。", 625), "派送中",
         "未签收"},
        {"8", "JT0002", "", "", std::string(kMaxExportCellUnits, 'z'), "", ""},
        {"9", "JT0003", "", "", repeat("é", 20000), "", ""},
        // Surrogate pairs wherever a record ends.
        {"10", "JT0004", "", "", repeat("😀", 16000), "", repeat("😀a", 3000)},
    };
    // The pieces mix three-byte Chinese, four-byte emoji, quotes, commas and newlines. Random
    // joins of them put string and record boundaries at many different byte offsets.
    const std::vector<std::string> pieces = {"【上海市】快件已到达 上海转运中心",
                                             "，下一站 【北京市】",
                                             "快件已发车",
                                             "派件员：张师傅 13800000000 正在为您派件",
                                             "\"",
                                             "'",
                                             ",",
                                             "\n",
                                             "😀",
                                             "abc",
                                             "已签收",
                                             "您的快件已由本人签收，感谢使用"};
    const std::vector<std::string> states = {"已签收", "派送中", "运输中", "已揽收", "查询失败"};
    // With a fixed seed, the 3000 generated rows are identical on every run, so a failing row can
    // be found again.
    std::uint32_t seed = 12345;
    // The comma operator first advances the seed, then yields 15 bits of it, a value from 0 to
    // 32767.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int r = 0; r < 3000; ++r) {
        std::string record;
        // Each record gets between 0 and 39 pieces. Zero leaves an empty cell, which must come out
        // blank.
        for (std::uint32_t k = next() % 40; k > 0; --k) {
            record += pieces[next() % pieces.size()];
        }
        // The sequence number is the row's 1-based position, so the first generated row is "11"
        // after the ten fixed rows.
        const auto seq = std::to_string(rows.size() + 1);
        // Braced initializers are evaluated left to right, so the next() calls here happen in a
        // fixed order and the rows stay reproducible. The tracking number ranges from YT9000000000
        // to about YT9259000000.
        rows.push_back({seq, "YT" + std::to_string(9000000000 + next() * 7919),
                        "2024-05-07 12:00:00", next() % 3 == 0 ? "" : "韵达快递", record,
                        states[next() % states.size()], next() % 2 == 0 ? "已签收" : "未签收"});
    }
    // Returns the 10 fixed rows plus the 3000 generated ones: 3010 rows in all.
    return rows;
}

// What a reader shows for a cell: invalid UTF-8 bytes come back as U+FFFD.
std::string shownText(const std::string& cell) {
    // Row 6 carries invalid UTF-8 bytes, so expected texts are compared after the same replacement
    // a reader applies.
    return toValidUtf8(cell);
}

// Splits CSV as LibreOffice writes it: "," between fields, '"' around fields that need it,
// '""' for a quote inside, line breaks inside quoted fields.
std::vector<std::vector<std::string>> parseCsv(std::string_view text) {
    // The list starts with one empty row so the first field has somewhere to go. A '"' outside
    // quotes opens quoting. Inside quotes, '""' adds a literal quote and a lone '"' closes. For
    // example, a,"b""c" followed by a newline gives one row: a and b"c.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool inQuotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == ',') {
            rows.back().push_back(std::move(field));
            field.clear();
        } else if (c == '\n') {
            rows.back().push_back(std::move(field));
            field.clear();
            rows.emplace_back();
        } else {
            field += c;
        }
    }
    // A final newline leaves an empty trailing row, which is dropped; otherwise the last field is
    // added. Empty input gives no rows.
    if (rows.back().empty() && field.empty()) {
        rows.pop_back();
    } else {
        rows.back().push_back(std::move(field));
    }
    return rows;
}

// Copies the column titles into strings so they compare directly with parsed CSV rows and with
// JSON arrays.
std::vector<std::string> titles() {
    return {kColumnTitles.begin(), kColumnTitles.end()};
}

// ---- Compound file ----

// Streams on both sides of the mini-stream cut-off, and one large enough that the sector
// table needs DIFAT sectors, come back byte for byte through xlrd's own compound-file reader.
TEST(CompoundFile, StreamsReadBackThroughAnotherReader) {
    if (!haveXlrd()) {
        GTEST_SKIP() << "python3-xlrd is not installed";
    }
    // The names are ASCII on purpose: the command line below narrows each UTF-16 unit to one char.
    // "Middle" is 197 bytes.
    const std::vector<std::pair<std::u16string, std::size_t>> sizes = {
        {u"Empty", 0},       {u"One", 1},     {u"MiniLargest", 4095},
        {u"Smallest", 4096}, {u"Odd", 70001}, {u"Middle", 64 * 3 + 5},
        {u"Big", 7'600'000},  // more than 109 sector-table sectors
    };
    std::vector<std::string> contents;
    std::uint32_t seed = 7;
    // Each stream is filled from the top byte of a running generator. The seed carries over
    // between streams, so their contents differ.
    for (const auto& [name, size] : sizes) {
        std::string data(size, '\0');
        for (char& c : data) {
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<char>(seed >> 24);
        }
        contents.push_back(std::move(data));
    }
    std::vector<CompoundStream> streams;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        streams.push_back({sizes[i].first, contents[i]});
    }
    TempFolder folder;
    {
        std::ofstream out(folder / "file.cfb", std::ios::binary);
        ASSERT_TRUE(writeCompoundFile(out, streams));
    }
    // The written file must be a whole multiple of 512 bytes.
    EXPECT_EQ(fs::file_size(folder / "file.cfb") % 512, 0u);

    // In streams mode the script writes each stream it finds into the out folder under the
    // stream's name, and reports which ones it found.
    fs::create_directory(folder / "out");
    std::string command = std::string(kPython) + " " + shellQuoted(kReaderScript) + " streams " +
                          shellQuoted(folder / "file.cfb") + " " + shellQuoted(folder / "out");
    for (const auto& [name, size] : sizes) {
        command += " " + std::string(name.begin(), name.end());
    }
    const auto [status, output] = runCommand(command);
    ASSERT_EQ(status, 0) << output;
    const json result = json::parse(output);
    // An empty log is required, so warnings count as failures too.
    EXPECT_EQ(result["log"], "");
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::string name(sizes[i].first.begin(), sizes[i].first.end());
        SCOPED_TRACE(name);
        ASSERT_TRUE(result["found"][name].get<bool>());
        const std::string back = readFile(folder / "out" / name);
        EXPECT_EQ(back.size(), contents[i].size());
        // EXPECT_TRUE on == instead of EXPECT_EQ keeps a mismatch from printing two 7.6 MB
        // strings.
        EXPECT_TRUE(back == contents[i]);
    }
}

// Each case must be refused before any byte is written, even when only one name of several is bad.
TEST(CompoundFile, RejectsNamesTheFormatForbidsAndWritesNothing) {
    const std::string data = "x";
    const std::vector<std::vector<std::u16string>> cases = {
        {u""},
        {u"abcdefghijklmnopqrstuvwxyz123456"},  // 32 units
        {u"a/b"},
        {u"Workbook", u"WORKBOOK"},  // names compare without letter case
    };
    for (const auto& names : cases) {
        std::vector<CompoundStream> streams;
        for (const auto& name : names) {
            streams.push_back({name, data});
        }
        // A string stream lets the test check that not even a header was emitted.
        std::ostringstream out;
        EXPECT_FALSE(writeCompoundFile(out, streams));
        EXPECT_TRUE(out.str().empty());
    }
}

// ---- Workbook records ----

// Readers tolerate what Excel does not: no record may carry more than 8224 bytes, and the
// EXTSST buckets must point at the start of their strings inside SST or CONTINUE records.
TEST(XlsWorkbook, RecordsStayWithinTheSizeLimitAndStringIndexPointsAtStrings) {
    // The stream is built in memory; no file is involved.
    const std::vector<ExportRow> rows = awkwardRows();
    const std::string stream = buildWorkbookStream(rows);
    // These read little-endian 16-bit and 32-bit values at a byte offset. They do no bounds
    // checks, so each offset must lie inside the stream.
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(stream[at]) |
                                        (static_cast<unsigned char>(stream[at + 1]) << 8));
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };

    std::vector<std::size_t> stringRecords;  // starts of the SST record and its CONTINUEs
    std::size_t extsst = 0;
    // Each record is a 2-byte type, a 2-byte data length and the data. A record of length 8 at
    // offset 100 puts the next one at 112.
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const std::size_t type = u16(at);
        const std::size_t length = u16(at + 2);
        ASSERT_LE(length, kMaxBiffRecordData) << "record 0x" << std::hex << type;
        // 0x00FC is SST and 0x003C is CONTINUE. A CONTINUE counts only after an SST and before the
        // EXTSST (0x00FF), so continuations of other records are left out.
        if (type == 0x00FC || (type == 0x003C && !stringRecords.empty() && extsst == 0)) {
            stringRecords.push_back(at);
        }
        if (type == 0x00FF) {
            extsst = at;
        }
        at += 4 + length;
        // A declared length that runs past the end of the stream stops the walk.
        ASSERT_LE(at, stream.size());
    }
    // More than 50 string records proves the table really spans many CONTINUE boundaries.
    ASSERT_GT(stringRecords.size(), 50u);
    ASSERT_NE(extsst, 0u);

    // The distinct texts in the order they first appear: titles, then the rows.
    std::vector<std::string> distinct;
    std::set<std::string> seen;
    // Empty texts are skipped because empty cells are written as blanks, not strings. The set
    // drops repeats while the vector keeps first-seen order.
    const auto note = [&](const std::string& text) {
        if (!text.empty() && seen.insert(text).second) {
            distinct.push_back(text);
        }
    };
    for (const char* title : kColumnTitles) {
        note(title);
    }
    for (const ExportRow& row : rows) {
        for (const std::string& cell : row) {
            note(cell);
        }
    }
    // Offset 8 skips the 4-byte record header and the 4-byte total count, landing on the count of
    // unique strings.
    ASSERT_EQ(u32(stringRecords[0] + 8), distinct.size());

    // EXTSST data begins with the strings-per-bucket field. Each bucket takes 8 bytes of what
    // remains. For example, 3100 strings at 8 per bucket need 388 buckets.
    const std::size_t perBucket = u16(extsst + 4);
    const std::size_t buckets = (u16(extsst + 2) - 2) / 8;
    EXPECT_EQ(buckets, (distinct.size() + perBucket - 1) / perBucket);
    for (std::size_t b = 0; b < buckets; ++b) {
        // Each bucket holds the string's absolute stream position and its offset inside its
        // record. Their difference must be the start of an SST or CONTINUE record. The 16-bit
        // character count stored there must match the bucket's first string.
        const std::size_t position = u32(extsst + 6 + 8 * b);
        const std::size_t recordStart = position - u16(extsst + 10 + 8 * b);
        EXPECT_THAT(stringRecords, ::testing::Contains(recordStart)) << "bucket " << b;
        EXPECT_EQ(u16(position), utf16Length(distinct[b * perBucket])) << "bucket " << b;
    }
}

// ---- The exported file, as other programs read it ----

TEST(XlsExport, XlrdReadsTheTemplateAndEveryCellText) {
    if (!haveXlrd()) {
        GTEST_SKIP() << "python3-xlrd is not installed";
    }
    TempFolder folder;
    const std::vector<ExportRow> rows = awkwardRows();
    // A Chinese file name checks that non-ASCII paths are written correctly.
    ASSERT_EQ(exportWorkbook(folder / "结果.xls", rows).status, ExportStatus::Ok);
    const json book = readWithXlrd(folder / "结果.xls");
    ASSERT_TRUE(book.contains("sheets"));
    EXPECT_EQ(book["log"], "");

    ASSERT_EQ(book["sheets"].size(), 3u);
    EXPECT_EQ(book["sheets"][0]["name"], "Sheet1");
    EXPECT_EQ(book["sheets"][1]["name"], "Sheet2");
    EXPECT_EQ(book["sheets"][2]["name"], "Sheet3");
    EXPECT_TRUE(book["sheets"][1]["cells"].empty());
    EXPECT_TRUE(book["sheets"][2]["cells"].empty());

    const json& sheet = book["sheets"][0];
    const json& formats = book["formats"];
    const json& cells = sheet["cells"];
    // One title row plus one row per exported row.
    ASSERT_EQ(cells.size(), rows.size() + 1);

    // Titles: bold 12-point 宋体, Text format, centred vertically; centred horizontally
    // except E1, which is left-aligned. Row 1 is 51 points high.
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        SCOPED_TRACE(c);
        const json& cell = cells[0][c];
        EXPECT_EQ(cell["text"], kColumnTitles[c]);
        // Formats are keyed by XF index as a string, because JSON object keys are strings.
        const json& format = formats[std::to_string(cell["xf"].get<int>())];
        EXPECT_EQ(format["font"], "宋体");
        EXPECT_EQ(format["bold"], true);
        // Font height is in twentieths of a point: 240 means 12 points.
        EXPECT_EQ(format["height"], 240);
        EXPECT_EQ(format["format"], "@");
        EXPECT_EQ(format["vertical"], 1);                 // centre
        // Column index 4 is E, the only left-aligned title.
        EXPECT_EQ(format["horizontal"], c == 4 ? 1 : 2);  // left : centre
    }
    EXPECT_EQ(sheet["rowHeights"]["0"], kTitleRowHeight);

    // The first seven widths are exact. The second check starts at index 6, so G and every later
    // column share one width.
    const std::vector<int> widths = sheet["columnWidths"];
    EXPECT_THAT(std::vector<int>(widths.begin(), widths.begin() + 7),
                ::testing::ElementsAre(1824, 6176, 5952, 3808, 19840, 5344, 2304));
    EXPECT_THAT(std::vector<int>(widths.begin() + 6, widths.end()), ::testing::Each(2304));

    // Every cell exactly as given, all in Text format; empty cells stay blank.
    constexpr int kText = 1;
    constexpr int kBlank = 6;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < kColumnCount; ++c) {
            const json& cell = cells[r + 1][c];
            const std::string& given = rows[r][c];
            // ASSERT stops at the first wrong cell instead of reporting thousands.
            ASSERT_EQ(cell["text"].get<std::string>(), shownText(given))
                << "row " << r + 1 << " column " << c;
            EXPECT_EQ(cell["type"], given.empty() ? kBlank : kText);
            const json& format = formats[std::to_string(cell["xf"].get<int>())];
            EXPECT_EQ(format["format"], "@");
            EXPECT_EQ(format["bold"], false);
        }
    }
}

// LibreOffice reads the same workbook, and a header-only one kept in the mini stream.
// CSV has no carriage returns: LibreOffice writes every line break inside a cell as "\n".
TEST(XlsExport, LibreOfficeReadsEveryCellText) {
    if (!testing::haveLibreOffice()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    TempFolder folder;
    const std::vector<ExportRow> rows = awkwardRows();
    ASSERT_EQ(exportWorkbook(folder / "full.xls", rows).status, ExportStatus::Ok);
    // An empty list still produces a workbook holding only the title row.
    ASSERT_EQ(exportWorkbook(folder / "empty.xls", {}).status, ExportStatus::Ok);
    // A private LibreOffice profile inside the temp folder keeps the conversion independent of any
    // existing profile. Standard error is merged so a failure shows everything. Each output is
    // named after its input with .csv.
    const std::string command =
        "soffice -env:UserInstallation=file://" + (folder.path() / "lo-profile").string() +
        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " +
        shellQuoted(folder.path()) + " " + shellQuoted(folder / "full.xls") + " " +
        shellQuoted(folder / "empty.xls") + " 2>&1";
    const auto [status, output] = runCommand(command);
    ASSERT_EQ(status, 0) << output;

    const auto empty = parseCsv(readFile(folder / "empty.csv"));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0], titles());

    const auto table = parseCsv(readFile(folder / "full.csv"));
    ASSERT_EQ(table.size(), rows.size() + 1);
    EXPECT_EQ(table[0], titles());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Checking the field count first keeps the column indexing below in range.
        ASSERT_EQ(table[r + 1].size(), kColumnCount) << "row " << r + 1;
        for (std::size_t c = 0; c < kColumnCount; ++c) {
            std::string expected = shownText(rows[r][c]);
            // Turns "\r\n" and a lone "\r" into "\n", so "中通\r快递" becomes "中通\n快递". A "\r" at the
            // very end reads the string's terminating null as its neighbour and is replaced alone.
            for (std::size_t at; (at = expected.find('\r')) != std::string::npos;) {
                expected.replace(at, expected[at + 1] == '\n' ? 2 : 1, "\n");
            }
            ASSERT_EQ(table[r + 1][c], expected) << "row " << r + 1 << " column " << c;
        }
    }
}

// A full sheet: 65,535 data rows below the title, the last one readable.
TEST(XlsExport, FullSheetOfRowsIsReadable) {
    if (!haveXlrd()) {
        GTEST_SKIP() << "python3-xlrd is not installed";
    }
    // Fills the sheet to the export limit; the expectations below put the last sequence number at
    // 65535.
    std::vector<ExportRow> rows(kMaxExportRows);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Only the first two cells and the last one vary, which keeps the file small while the
        // last row stays recognisable.
        rows[r] = {std::to_string(r + 1), "YT" + std::to_string(r), "", "", "", "", "末行"};
    }
    TempFolder folder;
    ASSERT_EQ(exportWorkbook(folder / "full.xls", rows).status, ExportStatus::Ok);
    // The lastrow mode reports the sheet's row count and its final row.
    const json sheet = readWithXlrd(folder / "full.xls", "lastrow");
    EXPECT_EQ(sheet["log"], "");
    // The extra row is the title row.
    EXPECT_EQ(sheet["rows"], kMaxExportRows + 1);
    EXPECT_EQ(sheet["last"], json({"65535", "YT65534", "", "", "", "", "末行"}));
}

// ---- Export outcomes ----

TEST(XlsExport, ReplacesAnExistingFileAndLeavesNothingElseBehind) {
    TempFolder folder;
    // An existing file at the target must be replaced, not refused.
    writeFile(folder / "结果.xls", "an older file");
    // The callback receives (done, total). The expectation is one call per row, in order, ending
    // at (3, 3).
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    const std::vector<ExportRow> rows(3, ExportRow{"1", "2", "3", "4", "5", "6", "7"});
    const ExportOutcome outcome = exportWorkbook(
        folder / "结果.xls", rows,
        [&](std::size_t done, std::size_t total) { calls.emplace_back(done, total); });
    EXPECT_EQ(outcome.status, ExportStatus::Ok);
    EXPECT_EQ(outcome.message, "恭喜您，导出成功！");
    EXPECT_THAT(calls, ::testing::ElementsAre(std::pair<std::size_t, std::size_t>{1, 3},
                                              std::pair<std::size_t, std::size_t>{2, 3},
                                              std::pair<std::size_t, std::size_t>{3, 3}));
    // Only the target remains, so no temporary file is left beside it.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"结果.xls"});
    // The file must now start with the compound-file header bytes, not with the old text.
    EXPECT_EQ(readFile(folder / "结果.xls").substr(0, 8), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

// Labels add column H "标签"; a list without labels is the seven-column workbook, byte for
// byte, so the columns of an unlabelled export never move.
TEST(XlsExport, LabelsAddAnEighthColumnOnlyWhenSomeRowHasOne) {
    TempFolder folder;
    const std::vector<ExportRow> rows = {
        {"1", "YT2185027564885", "2026-12-13 10:00:00", "圆通速递", "已揽收", "已揽收", "未签收"},
        {"2", "SF1234567890123", "", "", "", "查询失败", "异常"}};
    ASSERT_EQ(exportWorkbook(folder / "plain.xls", rows).status, ExportStatus::Ok);
    ASSERT_EQ(exportLabelledWorkbook(folder / "unlabelled.xls", rows, {"", ""}).status,
              ExportStatus::Ok);
    // An all-empty label list must not change a single byte compared with the plain export.
    EXPECT_EQ(readFile(folder / "unlabelled.xls"), readFile(folder / "plain.xls"));

    ASSERT_EQ(
        exportLabelledWorkbook(folder / "labelled.xls", rows, {"张三 13800000000", ""}).status,
        ExportStatus::Ok);
    // The skip comes after the byte comparison, so that part still runs without xlrd.
    if (!haveXlrd()) {
        GTEST_SKIP() << "python3-xlrd is not installed";
    }
    const json book = readWithXlrd(folder / "labelled.xls");
    EXPECT_EQ(book["log"], "");
    const json& sheet = book["sheets"][0];
    const json& cells = sheet["cells"];
    ASSERT_EQ(cells.size(), 3u);
    ASSERT_EQ(cells[0].size(), 8u);
    EXPECT_EQ(cells[0][7]["text"], "标签");
    EXPECT_EQ(cells[1][7]["text"], "张三 13800000000");
    // A row without a label gets an empty cell in column H.
    EXPECT_EQ(cells[2][7]["text"], "");
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        EXPECT_EQ(cells[0][c]["text"], kColumnTitles[c]);
        EXPECT_EQ(cells[1][c]["text"], rows[0][c]);
    }
    const std::vector<int> widths = sheet["columnWidths"];
    ASSERT_GE(widths.size(), 8u);
    EXPECT_THAT(std::vector<int>(widths.begin(), widths.begin() + 7),
                ::testing::ElementsAre(1824, 6176, 5952, 3808, 19840, 5344, 2304));
    // Column H must be wider than the shared width of the columns from G onward.
    EXPECT_GT(widths[7], 2304);
}

TEST(XlsExport, EmptyListWritesTheTitlesAloneWithoutProgress) {
    TempFolder folder;
    bool called = false;
    const ExportOutcome outcome =
        exportWorkbook(folder / "空.xls", {}, [&](std::size_t, std::size_t) { called = true; });
    EXPECT_EQ(outcome.status, ExportStatus::Ok);
    EXPECT_FALSE(called);
    ASSERT_TRUE(fs::exists(folder / "空.xls"));
    // The xlrd check is optional here rather than a skip, so the existence and callback checks
    // always count.
    if (haveXlrd()) {
        const json sheet = readWithXlrd(folder / "空.xls", "lastrow");
        EXPECT_EQ(sheet["log"], "");
        EXPECT_EQ(sheet["rows"], 1);
        EXPECT_EQ(sheet["last"], json(titles()));
    }
}

// Rows beyond what a sheet holds, or a cell beyond what a cell holds: a message of its own,
// and the file that was there stays as it was.
TEST(XlsExport, LimitsLeaveTheFileUntouched) {
    // Each case pairs its rows with the expected status and a substring of the message. The
    // Chinese parts name the offending row and the column title.
    struct Case {
        const char* name;
        std::vector<ExportRow> rows;
        ExportStatus status;
        const char* messagePart;
    };
    const ExportRow ok{"1", "YT1", "", "", "", "", ""};
    // Cases: one row over the sheet limit; a cell one unit over the limit in row 2, column E; and
    // kMaxExportCellUnits / 2 + 1 emoji, which is at least one unit over whether the limit is even
    // or odd.
    std::vector<Case> cases = {
        {"too many rows", std::vector<ExportRow>(kMaxExportRows + 1, ok), ExportStatus::TooManyRows,
         "65535"},
        {"long ASCII cell",
         {ok, {"2", "YT2", "", "", std::string(kMaxExportCellUnits + 1, 'a'), "", ""}},
         ExportStatus::CellTooLong,
         "第 2 行的“最后记录（双击查看详细走件流程）”"},
        // Characters outside the basic plane take two UTF-16 units each.
        {"long emoji cell",
         {{"1", "", "", "", "", "", repeat("😀", kMaxExportCellUnits / 2 + 1)}},
         ExportStatus::CellTooLong,
         "第 1 行的“备注”"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so the name check sees only that case's files.
        TempFolder folder;
        writeFile(folder / "out.xls", "an older file");
        const ExportOutcome outcome = exportWorkbook(folder / "out.xls", c.rows);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_THAT(outcome.message, HasSubstr(c.messagePart));
        // The old contents and the lone file name show the limits are checked before anything is
        // written.
        EXPECT_EQ(readFile(folder / "out.xls"), "an older file");
        EXPECT_EQ(folder.names(), std::vector<std::string>{"out.xls"});
    }
}

// Tests run as root, for whom a read-only folder is still writable; a folder that is a
// regular file or does not exist, or a target that is a folder, cannot take the workbook,
// and the message says which.
TEST(XlsExport, UncreatableFileReportsConnectionFailure) {
    // Set-up: a regular file standing where a folder is expected, a real folder with a file
    // inside, and a missing folder.
    TempFolder folder;
    writeFile(folder / "plain", "not a folder");
    fs::create_directory(folder / "a folder");
    writeFile(folder / "a folder" / "inside", "kept");
    const std::vector<ExportRow> rows(2, ExportRow{"1", "2", "3", "4", "5", "6", "7"});
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {folder / "plain" / "out.xls", "数据库连接失败！文件夹路径是一个文件"},
        {folder / "missing" / "out.xls", "数据库连接失败！文件夹不存在"},
        {folder / "a folder", "数据库连接失败！目标是一个文件夹"},
    };
    for (const auto& [target, message] : cases) {
        SCOPED_TRACE(target.string());
        const ExportOutcome outcome = exportWorkbook(target, rows);
        EXPECT_EQ(outcome.status, ExportStatus::CannotCreate);
        EXPECT_EQ(outcome.message, message);
    }
    // The sorted listing shows that no "missing" folder or stray file was created, and the next
    // two lines show that the existing entries kept their contents.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"a folder", "plain"}));
    EXPECT_EQ(readFile(folder / "plain"), "not a folder");
    EXPECT_EQ(readFile(folder / "a folder" / "inside"), "kept");
}

}  // namespace
}  // namespace tarnelo
