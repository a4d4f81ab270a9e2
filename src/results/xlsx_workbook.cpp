/*
 * Writes a sheet layout to an .xlsx file through libxlsxwriter, using the same font, Text format,
 * row heights and column widths as the .xls export. writeXlsxWorkbook first turns the path into a
 * name the library can open. It then builds three sheets and three formats, sets widths and
 * heights, and writes the title row and each data row, calling progress after every data row.
 * Last, it hands the workbook to workbook_close, which writes the file. Failures go through
 * failed() into FileWriteError; without the library, xlsxSupported is false and writeXlsxWorkbook
 * fails at once.
 */
#include "results/xlsx_workbook.h"

#include <cerrno>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "net/text.h"
#include "results/xls_workbook.h"

#ifdef TARNELO_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif
#ifdef _WIN32
#include <windows.h>
#endif

namespace tarnelo {

namespace {

// Twips to points: 1020 / 20 gives 51 points, the title row height of the .xls sheet.
constexpr double kTitleRowPoints = kTitleRowHeight / 20.0;
constexpr double kDataRowPoints = 14.25;  // the height 12-point 宋体 needs, as in the .xls
constexpr double kFontPoints = 12;
constexpr const char* kFontName = "宋体";
constexpr std::uint8_t kTextFormat = 49;  // built-in number format "@"
constexpr double kPixelsPerCharacter = 7;
constexpr double kCellPaddingPixels = 5;
constexpr std::uint16_t kLastColumn = 16383;  // XFD

}  // namespace

double xlsxColumnWidth(std::uint16_t xlsWidth) {
    // Width in characters less the padding. For 1824: 1824 / 256 = 7.125, less 5 / 7 ≈ 0.714,
    // gives about 6.411, stored as 6.41. For kOtherColumnWidth 2304: 9 - 0.714 gives 8.29. A width
    // at or below the padding gives 0.
    const double characters = xlsWidth / 256.0 - kCellPaddingPixels / kPixelsPerCharacter;
    return characters > 0 ? std::round(characters * 100) / 100 : 0;
}

#ifdef TARNELO_HAVE_XLSXWRITER

bool xlsxSupported() {
    return true;
}

namespace {

// Drops a workbook that is not to be written (workbook_close writes and frees it).
struct WorkbookDropper {
    // Runs only while the unique_ptr still owns the workbook, that is on an early return; the
    // success path releases it to workbook_close first.
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

lxw_format* addFormat(lxw_workbook* workbook, bool bold, std::uint8_t alignment) {
    lxw_format* format = workbook_add_format(workbook);
    format_set_font_name(format, kFontName);
    format_set_font_size(format, kFontPoints);
    format_set_num_format_index(format, kTextFormat);
    if (bold) {
        format_set_bold(format);
    }
    // LXW_ALIGN_NONE leaves both alignments at the default, so data cells get only font, size and
    // Text format. Titles get a horizontal alignment plus vertical centring, which the library
    // keeps as separate settings.
    if (alignment != LXW_ALIGN_NONE) {
        format_set_align(format, alignment);
        format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    }
    return format;
}

// The name as libxlsxwriter opens it. Built by MSVC it takes UTF-8 on Windows; built by
// mingw it calls fopen, which takes the ANSI code page: there the short (8.3) name, where
// the volume keeps them, is plain ASCII and so reaches a file whose name has characters the
// code page lacks. "" when there is no way.
std::string libraryFileName(const std::filesystem::path& file) {
#if defined(_WIN32) && !defined(__MINGW32__)
    const std::u8string utf8 = file.u8string();
    return {utf8.begin(), utf8.end()};
#elif defined(_WIN32)
    std::wstring wide = file.wstring();
    // The first call gives the buffer size including the terminator, and the second returns the
    // length without it, so length < size means the short name fit. If either call fails, the long
    // name stays.
    if (const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0); size > 0) {
        std::wstring shortName(size, L'\0');
        const DWORD length = GetShortPathNameW(wide.c_str(), shortName.data(), size);
        if (length > 0 && length < size) {
            shortName.resize(length);
            wide = shortName;
        }
    }
    BOOL lossy = FALSE;
    // WC_NO_BEST_FIT_CHARS stops unmappable characters from becoming look-alikes, and lossy
    // reports them. A name that cannot be converted exactly gives an empty result.
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr,
                                          0, nullptr, &lossy);
    if (bytes <= 0 || lossy) {
        return {};
    }
    std::string name(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, name.data(), bytes, nullptr,
                        nullptr);
    // With a length of -1 the count includes the terminating NUL, which the std::string does not
    // keep.
    name.resize(static_cast<std::size_t>(bytes) - 1);
    return name;
#else
    return file.string();
#endif
}

// Always returns false, so callers can return its result directly. errno is read as it stands and
// added as the system error only when nonzero. The reason joins what, the library's message and,
// when set, the system message.
bool failed(FileWriteError& error, lxw_error code, const char* what) {
    error.stage = WriteStage::Write;
    if (errno != 0) {
        error.code = {errno, std::generic_category()};
    }
    error.reason = std::string(what) + ": " + lxw_strerror(code);
    if (error.code) {
        error.reason += " (" + error.code.message() + ")";
    }
    return false;
}

}  // namespace

bool writeXlsxWorkbook(const std::filesystem::path& file, const SheetLayout& layout,
                       std::size_t dataRows, const SheetCellText& cellText,
                       const std::function<void(std::size_t, std::size_t)>& progress,
                       FileWriteError& error) {
    // An empty name means the path has no form the library can open; nothing is created then.
    const std::string name = libraryFileName(file);
    if (name.empty()) {
        error.stage = WriteStage::Write;
        error.reason = "the file name cannot be given to the workbook writer";
        return false;
    }
    lxw_workbook_options options{};
    std::unique_ptr<lxw_workbook, WorkbookDropper> workbook(
        workbook_new_opt(name.c_str(), &options));
    errno = 0;
    if (!workbook) {
        return failed(error, LXW_ERROR_MEMORY_MALLOC_FAILED, "cannot start the workbook");
    }
    // Only Sheet1 gets content; Sheet2 and Sheet3 stay empty, as in the .xls stream.
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), "Sheet1");
    workbook_add_worksheet(workbook.get(), "Sheet2");
    workbook_add_worksheet(workbook.get(), "Sheet3");
    lxw_format* centredTitle = addFormat(workbook.get(), true, LXW_ALIGN_CENTER);
    lxw_format* leftTitle = addFormat(workbook.get(), true, LXW_ALIGN_LEFT);
    lxw_format* data = addFormat(workbook.get(), false, LXW_ALIGN_NONE);

    // Data rows take the 14.25-point default, and LXW_FALSE keeps unused rows shown. Only row 0 is
    // set to the title height.
    worksheet_set_default_row(sheet, kDataRowPoints, LXW_FALSE);
    for (std::size_t c = 0; c < layout.widths.size(); ++c) {
        const auto column = static_cast<lxw_col_t>(c);
        worksheet_set_column(sheet, column, column, xlsxColumnWidth(layout.widths[c]), nullptr);
    }
    // Every column past the layout's widths, up to XFD, gets the width converted from
    // kOtherColumnWidth.
    worksheet_set_column(sheet, static_cast<lxw_col_t>(layout.widths.size()), kLastColumn,
                         xlsxColumnWidth(kOtherColumnWidth), nullptr);
    worksheet_set_row(sheet, 0, kTitleRowPoints, nullptr);

    // Row 0 holds the titles and rows 1 to dataRows the data, so cellText is asked for r - 1. With
    // dataRows 2, rows 0, 1 and 2 are written and progress gets (1, 2) then (2, 2).
    for (std::size_t r = 0; r <= dataRows; ++r) {
        for (std::size_t c = 0; c < layout.titles.size(); ++c) {
            const auto row = static_cast<lxw_row_t>(r);
            const auto column = static_cast<lxw_col_t>(c);
            std::string_view text;
            lxw_format* format = data;
            if (r == 0) {
                text = layout.titles[c];
                format = c == layout.leftAlignedTitle ? leftTitle : centredTitle;
            } else {
                text = cellText(r - 1, c);
            }
            lxw_error written = LXW_NO_ERROR;
            // An empty text still gets a blank cell, so the cell keeps its format.
            if (text.empty()) {
                written = worksheet_write_blank(sheet, row, column, format);
            } else {
                // An .xlsx file holds valid UTF-8 only: bytes that are not become U+FFFD, as
                // the .xls writer reads them. libxlsxwriter takes C strings, so a text ends
                // at a NUL character.
                const std::string copy = toValidUtf8(text);
                written = worksheet_write_string(sheet, row, column, copy.c_str(), format);
            }
            // The first failing cell ends the export; the unique_ptr then frees the unwritten
            // workbook.
            if (written != LXW_NO_ERROR) {
                return failed(error, written, "cannot add a cell");
            }
        }
        if (r > 0 && progress) {
            progress(r, dataRows);
        }
    }
    errno = 0;
    // release() hands ownership to workbook_close, which writes and frees the workbook, so the
    // deleter must not run afterwards.
    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR) {
        return failed(error, closed, "cannot write the workbook");
    }
    return true;
}

#else

bool xlsxSupported() {
    return false;
}

bool writeXlsxWorkbook(const std::filesystem::path&, const SheetLayout&, std::size_t,
                       const SheetCellText&, const std::function<void(std::size_t, std::size_t)>&,
                       FileWriteError& error) {
    error.stage = WriteStage::Write;
    error.reason = "this build cannot write .xlsx workbooks";
    return false;
}

#endif

}  // namespace tarnelo
