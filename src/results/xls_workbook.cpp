#include "results/xls_workbook.h"

#include <algorithm>
#include <unordered_map>

#include "engine/result_row.h"
#include "net/text.h"

namespace tarnelo {

namespace {

// Record types.
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kCodepage = 0x0042;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kDefaultRowHeight = 0x0225;
constexpr std::uint16_t kDefColWidth = 0x0055;
constexpr std::uint16_t kColInfo = 0x007D;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kRow = 0x0208;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kBlank = 0x0201;
constexpr std::uint16_t kWindow2 = 0x023E;

constexpr std::uint16_t kTextFormat = 49;  // built-in number format "@"
constexpr std::uint16_t kTitleFont = 5;    // font index 4 does not exist in BIFF
constexpr std::uint16_t kDefaultCellXf = 15;
constexpr std::uint16_t kTitleCentredXf = 16;
constexpr std::uint16_t kTitleLeftXf = 17;
constexpr std::uint16_t kDataXf = 18;
constexpr std::uint16_t kRowHeight = 285;  // 14.25 points, the height 12-point 宋体 needs
constexpr std::size_t kRowsPerBlock = 32;

constexpr char16_t kReplacement = 0xFFFD;

void put8(std::string& out, std::uint8_t v) {
    out.push_back(static_cast<char>(v));
}

void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

void patch16(std::string& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

void patch32(std::string& out, std::size_t at, std::uint32_t v) {
    patch16(out, at, static_cast<std::uint16_t>(v & 0xFFFF));
    patch16(out, at + 2, static_cast<std::uint16_t>(v >> 16));
}

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// UTF-16 units of the first character: 0 for an empty text, 2 for a surrogate pair.
std::size_t firstCharacterUnits(std::u16string_view text) {
    if (text.empty()) {
        return 0;
    }
    return text.size() > 1 && isHighSurrogate(text[0]) ? 2 : 1;
}

// True when every unit fits one byte, so the text can be stored "compressed".
bool fitsLatin1(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 0xFF; });
}

void putChars(std::string& out, std::u16string_view text, bool compressed) {
    for (char16_t c : text) {
        if (compressed) {
            put8(out, static_cast<std::uint8_t>(c));
        } else {
            put16(out, static_cast<std::uint16_t>(c));
        }
    }
}

// A string with an 8-bit length (sheet and font names).
void putShortString(std::string& out, std::u16string_view text) {
    const bool compressed = fitsLatin1(text);
    put8(out, static_cast<std::uint8_t>(text.size()));
    put8(out, compressed ? 0x00 : 0x01);
    putChars(out, text, compressed);
}

// A string with a 16-bit length (number formats).
void putLongString(std::string& out, std::u16string_view text) {
    const bool compressed = fitsLatin1(text);
    put16(out, static_cast<std::uint16_t>(text.size()));
    put8(out, compressed ? 0x00 : 0x01);
    putChars(out, text, compressed);
}

class BiffStream {
public:
    std::size_t size() const { return bytes_.size(); }
    std::string& bytes() { return bytes_; }

    void record(std::uint16_t type, std::string_view data) {
        put16(bytes_, type);
        put16(bytes_, static_cast<std::uint16_t>(data.size()));
        bytes_ += data;
    }

    // Opens a record whose data is appended through bytes(); closeRecord() sets its length.
    void openRecord(std::uint16_t type) {
        open_ = bytes_.size();
        put16(bytes_, type);
        put16(bytes_, 0);
    }
    std::size_t openRecordStart() const { return open_; }
    std::size_t openRecordLength() const { return bytes_.size() - open_ - 4; }
    void closeRecord() {
        patch16(bytes_, open_ + 2, static_cast<std::uint16_t>(openRecordLength()));
    }

private:
    std::string bytes_;
    std::size_t open_ = 0;
};

void putBof(BiffStream& out, std::uint16_t kind) {
    std::string d;
    put16(d, 0x0600);  // BIFF8
    put16(d, kind);    // 0x0005 workbook globals, 0x0010 worksheet
    put16(d, 0x0DBB);  // build
    put16(d, 0x07CC);  // year
    put32(d, 0);       // file history
    put32(d, 0x0006);  // lowest BIFF version that can read every record
    out.record(kBof, d);
}

void putFont(BiffStream& out, std::uint16_t twips, bool bold) {
    std::string d;
    put16(d, twips);
    put16(d, bold ? 0x0001 : 0x0000);
    put16(d, 0x7FFF);            // automatic colour
    put16(d, bold ? 700 : 400);  // weight
    put16(d, 0);                 // no super- or subscript
    put8(d, 0);                  // no underline
    put8(d, 0);                  // family
    put8(d, 134);                // GB2312 character set
    put8(d, 0);
    putShortString(d, u"宋体");
    out.record(kFont, d);
}

struct XfSpec {
    std::uint16_t font = 0;
    std::uint16_t format = 0;
    bool style = false;
    std::uint8_t alignment = 0x20;  // bits 0-2 horizontal, bits 4-6 vertical (2 = bottom)
    std::uint8_t usedAttributes = 0;
};

void putXf(BiffStream& out, const XfSpec& xf) {
    std::string d;
    put16(d, xf.font);
    put16(d, xf.format);
    // Locked; style XFs have no parent (0xFFF), cell XFs have the Normal style as parent.
    put16(d, xf.style ? 0xFFF5 : 0x0001);
    put8(d, xf.alignment);
    put8(d, 0);  // rotation
    put8(d, 0);  // indent, shrink, reading order
    put8(d, xf.usedAttributes);
    put32(d, 0);       // no borders
    put32(d, 0);       // no border colours, no fill
    put16(d, 0x20C0);  // pattern colours: system foreground and background
    out.record(kXf, d);
}

// The shared string table: one entry per distinct text, with the bucket positions EXTSST
// lists so that a reader can jump into the table.
class SharedStrings {
public:
    std::uint32_t add(std::string_view text) {
        ++references_;
        auto [it, inserted] = index_.try_emplace(text, static_cast<std::uint32_t>(texts_.size()));
        if (inserted) {
            texts_.push_back(text);
        }
        return it->second;
    }

    void write(BiffStream& out) const {
        const std::size_t perBucket = std::max<std::size_t>(8, texts_.size() / 128 + 1);
        std::string extsst;
        put16(extsst, static_cast<std::uint16_t>(perBucket));

        std::string& bytes = out.bytes();
        out.openRecord(kSst);
        put32(bytes, references_);
        put32(bytes, static_cast<std::uint32_t>(texts_.size()));
        const auto room = [&] { return kMaxBiffRecordData - out.openRecordLength(); };
        const auto continueRecord = [&] {
            out.closeRecord();
            out.openRecord(kContinue);
        };

        for (std::size_t n = 0; n < texts_.size(); ++n) {
            const std::u16string text = toUtf16(texts_[n]);
            const bool compressed = fitsLatin1(text);
            const std::size_t unit = compressed ? 1 : 2;
            // The length and option byte never split, and at least one character follows
            // them in the same record.
            if (room() < 3 + unit * firstCharacterUnits(text)) {
                continueRecord();
            }
            if (n % perBucket == 0) {
                put32(extsst, static_cast<std::uint32_t>(out.size()));
                put16(extsst, static_cast<std::uint16_t>(out.size() - out.openRecordStart()));
                put16(extsst, 0);
            }
            put16(bytes, static_cast<std::uint16_t>(text.size()));
            put8(bytes, compressed ? 0x00 : 0x01);
            std::size_t done = 0;
            while (done < text.size()) {
                std::size_t take = std::min(room() / unit, text.size() - done);
                if (take > 0 && done + take < text.size() &&
                    isHighSurrogate(text[done + take - 1])) {
                    --take;  // a surrogate pair stays in one record: readers decode per record
                }
                if (take == 0) {
                    // A text that goes on in the next record repeats its option byte there.
                    continueRecord();
                    put8(bytes, compressed ? 0x00 : 0x01);
                    continue;
                }
                putChars(bytes, std::u16string_view(text).substr(done, take), compressed);
                done += take;
            }
        }
        out.closeRecord();
        out.record(kExtSst, extsst);
    }

private:
    std::unordered_map<std::string_view, std::uint32_t> index_;
    std::vector<std::string_view> texts_;
    std::uint32_t references_ = 0;
};

std::string rowRecord(std::uint16_t row, std::uint16_t columns, std::uint16_t height,
                      bool customHeight) {
    std::string d;
    put16(d, row);
    put16(d, 0);  // first column
    put16(d, columns);
    put16(d, height);
    put16(d, 0);
    put16(d, 0);
    put16(d, customHeight ? 0x0140 : 0x0100);  // height set by hand; bit 8 is always set
    put16(d, kDefaultCellXf);
    return d;
}

std::string cellRecord(std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
    std::string d;
    put16(d, row);
    put16(d, column);
    put16(d, xf);
    return d;
}

void putSheetStart(BiffStream& out) {
    putBof(out, 0x0010);
    std::string d;
    put16(d, 0x0000);
    put16(d, kRowHeight);
    out.record(kDefaultRowHeight, d);
    d.clear();
    put16(d, 8);  // characters
    out.record(kDefColWidth, d);
}

void putColumnInfo(BiffStream& out, std::uint16_t first, std::uint16_t last, std::uint16_t width) {
    std::string d;
    put16(d, first);
    put16(d, last);
    put16(d, width);
    put16(d, kDefaultCellXf);
    put16(d, 0x0002);  // width set by the user
    put16(d, 0);
    out.record(kColInfo, d);
}

void putDimensions(BiffStream& out, std::uint32_t rowCount, std::uint16_t columnCount) {
    std::string d;
    put32(d, 0);
    put32(d, rowCount);  // one past the last used row
    put16(d, 0);
    put16(d, columnCount);
    put16(d, 0);
    out.record(kDimensions, d);
}

void putSheetEnd(BiffStream& out, bool active) {
    std::string d;
    // Grid, headers, zeros, default grid colour, outline symbols; the first sheet is
    // selected and shown.
    put16(d, active ? 0x06B6 : 0x00B6);
    put16(d, 0);   // top row
    put16(d, 0);   // left column
    put32(d, 64);  // grid colour: automatic
    put16(d, 0);   // page-break preview zoom: default
    put16(d, 0);   // normal zoom: default
    put32(d, 0);
    out.record(kWindow2, d);
    out.record(kEof, {});
}

void putWorkbookGlobals(BiffStream& out, const SharedStrings& strings,
                        std::array<std::size_t, 3>& sheetOffsetFields) {
    putBof(out, 0x0005);
    std::string d;
    put16(d, 1200);  // texts are UTF-16
    out.record(kCodepage, d);

    d.clear();
    put16(d, 360);  // window position and size, in twips
    put16(d, 270);
    put16(d, 14940);
    put16(d, 9150);
    put16(d, 0x0038);  // scroll bars and sheet tabs shown
    put16(d, 0);       // active sheet
    put16(d, 0);       // first visible tab
    put16(d, 1);       // selected sheets
    put16(d, 600);     // tab bar width ratio
    out.record(kWindow1, d);

    for (int i = 0; i < 4; ++i) {
        putFont(out, 240, false);
    }
    putFont(out, 240, true);  // index 5: the titles

    d.clear();
    put16(d, kTextFormat);
    putLongString(d, u"@");
    out.record(kFormat, d);

    putXf(out, XfSpec{.style = true});  // Normal style
    for (int i = 1; i < 15; ++i) {
        putXf(out, XfSpec{.style = true, .usedAttributes = 0xF4});
    }
    putXf(out, XfSpec{});  // default cell format
    constexpr std::uint8_t kCentredBoth = 0x12;
    constexpr std::uint8_t kLeftCentred = 0x11;
    constexpr std::uint8_t kFormatFontAlignment = 0x1C;
    putXf(out, XfSpec{.font = kTitleFont,
                      .format = kTextFormat,
                      .alignment = kCentredBoth,
                      .usedAttributes = kFormatFontAlignment});
    putXf(out, XfSpec{.font = kTitleFont,
                      .format = kTextFormat,
                      .alignment = kLeftCentred,
                      .usedAttributes = kFormatFontAlignment});
    putXf(out, XfSpec{.format = kTextFormat, .usedAttributes = 0x04});

    d.clear();
    put16(d, 0x8000);  // built-in style on XF 0
    put8(d, 0);        // Normal
    put8(d, 0xFF);
    out.record(kStyle, d);

    for (std::size_t i = 0; i < sheetOffsetFields.size(); ++i) {
        d.clear();
        put32(d, 0);  // stream offset of the sheet's BOF, set once known
        put8(d, 0);   // visible
        put8(d, 0);   // worksheet
        putShortString(d, u"Sheet" + std::u16string(1, static_cast<char16_t>(u'1' + i)));
        sheetOffsetFields[i] = out.size() + 4;
        out.record(kBoundSheet, d);
    }

    strings.write(out);
    out.record(kEof, {});
}

}  // namespace

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8Character(utf8, i, c);
        if (length == 0) {
            c = kReplacement;  // an invalid byte, skipped alone
        }
        i += length == 0 ? 1 : length;
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

const SheetLayout& resultListLayout() {
    static const SheetLayout layout{
        .titles = {kColumnTitles.begin(), kColumnTitles.end()},
        .widths = {kColumnWidths.begin(), kColumnWidths.end()},
        .leftAlignedTitle = kColumnRecord,
    };
    return layout;
}

std::string buildWorkbookStream(const std::vector<SheetRow>& rows,
                                const std::function<void(std::size_t, std::size_t)>& progress) {
    return buildWorkbookStream(
        resultListLayout(), rows.size(),
        [&rows](std::size_t r, std::size_t c) -> std::string_view { return rows[r][c]; }, progress);
}

std::string buildWorkbookStream(const SheetLayout& layout, std::size_t dataRows,
                                const SheetCellText& cellText,
                                const std::function<void(std::size_t, std::size_t)>& progress) {
    // Cells first, so that the shared string table is complete before the globals are
    // written; the sheet records then follow the globals.
    SharedStrings strings;
    BiffStream sheet1;
    const auto rowCount = static_cast<std::uint32_t>(dataRows + 1);
    const auto columns = static_cast<std::uint16_t>(layout.titles.size());
    putSheetStart(sheet1);
    for (std::size_t c = 0; c < layout.widths.size(); ++c) {
        const auto column = static_cast<std::uint16_t>(c);
        putColumnInfo(sheet1, column, column, layout.widths[c]);
    }
    putColumnInfo(sheet1, static_cast<std::uint16_t>(layout.widths.size()), 255, kOtherColumnWidth);
    putDimensions(sheet1, rowCount, columns);

    // Rows go in blocks of 32: the ROW records of the block, then its cells.
    for (std::size_t blockStart = 0; blockStart < rowCount; blockStart += kRowsPerBlock) {
        const std::size_t blockEnd = std::min<std::size_t>(blockStart + kRowsPerBlock, rowCount);
        for (std::size_t r = blockStart; r < blockEnd; ++r) {
            sheet1.record(kRow, r == 0 ? rowRecord(0, columns, kTitleRowHeight, true)
                                       : rowRecord(static_cast<std::uint16_t>(r), columns,
                                                   kRowHeight, false));
        }
        for (std::size_t r = blockStart; r < blockEnd; ++r) {
            for (std::size_t c = 0; c < columns; ++c) {
                const auto row = static_cast<std::uint16_t>(r);
                const auto column = static_cast<std::uint16_t>(c);
                std::string_view text;
                std::uint16_t xf = kDataXf;
                if (r == 0) {
                    text = layout.titles[c];
                    xf = c == layout.leftAlignedTitle ? kTitleLeftXf : kTitleCentredXf;
                } else {
                    text = cellText(r - 1, c);
                }
                std::string d = cellRecord(row, column, xf);
                if (text.empty()) {
                    sheet1.record(kBlank, d);
                } else {
                    put32(d, strings.add(text));
                    sheet1.record(kLabelSst, d);
                }
            }
            if (r > 0 && progress) {
                progress(r, dataRows);
            }
        }
    }
    putSheetEnd(sheet1, true);

    BiffStream out;
    std::array<std::size_t, 3> sheetOffsetFields{};
    putWorkbookGlobals(out, strings, sheetOffsetFields);

    std::string& bytes = out.bytes();
    patch32(bytes, sheetOffsetFields[0], static_cast<std::uint32_t>(bytes.size()));
    bytes += sheet1.bytes();
    for (std::size_t i = 1; i < sheetOffsetFields.size(); ++i) {
        patch32(bytes, sheetOffsetFields[i], static_cast<std::uint32_t>(bytes.size()));
        putSheetStart(out);
        putDimensions(out, 0, 0);
        putSheetEnd(out, false);
    }
    return std::move(bytes);
}

}  // namespace tarnelo
