/*
 * Turns result rows into text for a terminal or a pipe. Every TSV and table cell goes through
 * `escapeCell`, so text from the service cannot break a line or steer the terminal; a label column
 * is added only when asked for. `jsonLine` builds an ordered object from the last good answer when
 * there is one, dumps it replacing invalid UTF-8, and then escapes the invisible controls the dump
 * leaves raw.
 */
#include "cli/row_output.h"

#include <algorithm>
#include <array>
#include <chrono>

#include <nlohmann/json.hpp>

#include "cli/display_width.h"
#include "results/last_good_answer.h"

namespace tarnelo::cli {
namespace {

// Keys of the cells in column order; `jsonLine` indexes this array by column.
constexpr std::array<const char*, kColumnCount> kJsonCellKeys = {
    "seq", "number", "time", "carrier", "record", "state", "remark"};

constexpr const char* kLabelTitle = "标签";

// Each cell is escaped before joining, so a tab or line break inside a cell cannot split the row.
// A null label means no extra column.
std::string joinEscaped(const std::array<std::string, kColumnCount>& cells,
                        const std::string* label) {
    std::string line;
    for (int column = 0; column < kColumnCount; ++column) {
        if (column > 0) {
            line += '\t';
        }
        line += escapeCell(cells[static_cast<std::size_t>(column)]);
    }
    if (label != nullptr) {
        line += '\t';
        line += escapeCell(*label);
    }
    return line;
}

// The dump leaves C1 controls (U+0080..U+009F), DEL and the bidirectional controls
// (U+202A..U+202E, U+2066..U+2069) as they are: they go out as \uXXXX, so no text from
// the service can steer a terminal or reorder what a reader sees. The dump is valid UTF-8
// whose structure is ASCII, so these byte sequences can only be characters inside strings.
std::string escapeInvisibleControls(const std::string& dumped) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(dumped.size());
    const auto escape = [&out](unsigned code) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) {
            out += kHex[(code >> shift) & 0xF];
        }
    };
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        const auto byte = static_cast<unsigned char>(dumped[i]);
        const auto next = [&](std::size_t k) {
            // Reads as 0 past the end, so a sequence cut short never matches and its bytes are
            // copied unchanged.
            return i + k < dumped.size() ? static_cast<unsigned char>(dumped[i + k]) : 0u;
        };
        if (byte == 0x7F) {
            escape(0x7F);
        } else if (byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
            escape(next(1));
            i += 1;
        } else if (byte == 0xE2 && ((next(1) == 0x80 && next(2) >= 0xAA && next(2) <= 0xAE) ||
                                    (next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9))) {
            // Example: E2 81 A6 gives (0x01 << 6) | 0x26 = 0x66, and OR 0x2000 gives 0x2066. E2 80
            // AA gives 0x202A.
            escape(0x2000u | ((next(1) & 0x3Fu) << 6) | (next(2) & 0x3Fu));
            i += 2;
        } else {
            out += dumped[i];
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> colourText(std::optional<Rgb> colour) {
    if (!colour) {
        return std::nullopt;
    }
    // "#RRGGBB"; written directly, as this runs for every cell of every row.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "#000000";
    // Fills hex digits from the right, four bits at a time; 0x12AB0F becomes "#12AB0F". The mask
    // drops any bits above 24.
    for (std::size_t digit = 6, value = *colour & 0xFFFFFF; digit > 0; --digit, value >>= 4) {
        text[digit] = kHex[value & 0xF];
    }
    return text;
}

std::string jsonLine(const ResultRow& row, bool stale, std::optional<bool> changed) {
    // A failed row that kept the parcel's last good answer gives that answer's fields, with
    // the error and when the answer came beside them.
    const std::array<std::string, kColumnCount> cells = knownCells(row);
    nlohmann::ordered_json object;
    for (int column = 0; column < kColumnCount; ++column) {
        object[kJsonCellKeys[static_cast<std::size_t>(column)]] =
            cells[static_cast<std::size_t>(column)];
    }
    nlohmann::ordered_json colours = nlohmann::ordered_json::array();
    // Colours come from the same source as the cells, so a carried-over answer keeps its cells and
    // colours in step.
    for (const auto& colour : row.lastGood ? row.lastGood->row.colours : row.colours) {
        const auto text = colourText(colour);
        // A cell without its own colour gives JSON null, which keeps one array entry per column.
        colours.push_back(text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json());
    }
    object["colours"] = std::move(colours);
    object["carrierCode"] = row.carrierCode;
    object["history"] = row.history;
    object["reminders"] = row.reminders;
    // An empty reason becomes null rather than "".
    object["error"] = row.networkError.empty() ? nlohmann::ordered_json()
                                               : nlohmann::ordered_json(row.networkError);
    if (row.lastGood) {
        // Whole seconds since the clock's epoch.
        object["lastGoodAt"] = std::chrono::duration_cast<std::chrono::seconds>(
                                   row.lastGood->answeredAt.time_since_epoch())
                                   .count();
    }
    object["label"] =
        row.label.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(row.label);
    object["stale"] = stale;
    if (changed) {
        object["changed"] = *changed;
    }
    // With ensure_ascii false, nlohmann's dump escapes only C0 controls and leaves DEL, C1 and
    // bidirectional controls as raw UTF-8, which is why the second pass is needed. The replace
    // handler turns invalid bytes into U+FFFD.
    return escapeInvisibleControls(
        object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::string escapeCell(std::string_view cell) {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
    std::string escaped;
    escaped.reserve(cell.size());
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        const auto byte = static_cast<unsigned char>(c);
        // C1 controls U+0080..U+009F are C2 80..C2 9F in UTF-8.
        if (byte == 0xC2 && i + 1 < cell.size() &&
            static_cast<unsigned char>(cell[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(cell[i + 1]) <= 0x9F) {
            escaped += kReplacement;
            ++i;
            continue;
        }
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                // Bytes 0x80 and up, other than the C2 pair above, are copied unchanged, so
                // ordinary UTF-8 text survives.
                if (byte < 0x20 || byte == 0x7F) {
                    escaped += kReplacement;
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}

std::string tsvHeaderLine(bool labelled) {
    std::array<std::string, kColumnCount> titles;
    // The titles are copied into strings so the header goes through the same `joinEscaped` as the
    // rows.
    std::copy(kColumnTitles.begin(), kColumnTitles.end(), titles.begin());
    const std::string label = kLabelTitle;
    return joinEscaped(titles, labelled ? &label : nullptr);
}

std::string tsvLine(const ResultRow& row, bool labelled) {
    return joinEscaped(row.cells, labelled ? &row.label : nullptr);
}

std::string tableText(const std::vector<ResultRow>& rows, bool labelled) {
    const std::size_t columns = kColumnCount + (labelled ? 1 : 0);
    std::vector<std::vector<std::string>> lines;
    lines.reserve(rows.size() + 1);
    // The header is measured along with the rows, so a title wider than every cell sets its
    // column's width.
    lines.emplace_back(kColumnTitles.begin(), kColumnTitles.end());
    if (labelled) {
        lines.back().emplace_back(kLabelTitle);
    }
    for (const ResultRow& row : rows) {
        lines.emplace_back();
        lines.back().reserve(columns);
        for (const std::string& cell : row.cells) {
            lines.back().push_back(escapeCell(cell));
        }
        if (labelled) {
            lines.back().push_back(escapeCell(row.label));
        }
    }

    std::vector<std::size_t> widths(columns, 0);
    for (const auto& line : lines) {
        for (std::size_t column = 0; column < widths.size(); ++column) {
            // Measured with `displayWidth` rather than byte size, since multi-byte UTF-8 cells
            // take more bytes than columns.
            widths[column] = std::max(widths[column], displayWidth(line[column]));
        }
    }

    std::string text;
    for (const auto& line : lines) {
        std::string out;
        for (std::size_t column = 0; column < widths.size(); ++column) {
            if (column > 0) {
                out += "  ";
            }
            out += line[column];
            // Pads each cell to its column's width; the two-space gap comes before every cell
            // except the first.
            out.append(widths[column] - displayWidth(line[column]), ' ');
        }
        // No padding after the last cell.
        out.erase(out.find_last_not_of(' ') + 1);
        text += out;
        text += '\n';
    }
    return text;
}

}  // namespace tarnelo::cli
