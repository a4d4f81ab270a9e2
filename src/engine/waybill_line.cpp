#include "engine/waybill_line.h"

#include <algorithm>
#include <utility>

#include "net/text.h"

namespace tarnelo {
namespace {

constexpr std::string_view kSeparators[] = {"\t", ",", ";", "\xEF\xBC\x8C" /* ， */,
                                            "\xEF\xBC\x9B" /* ； */};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int twoDigits(std::string_view text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// Whether the digits begin with a date 20YYMMDD.
bool isDateAt(std::string_view digits) {
    if (digits.size() < 8 || !digits.starts_with("20")) {
        return false;
    }
    const int month = twoDigits(digits, 4);
    const int day = twoDigits(digits, 6);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Length of the separator at `at`, 0 when none starts there.
std::size_t separatorAt(std::string_view line, std::size_t at) {
    for (const std::string_view separator : kSeparators) {
        if (line.substr(at).starts_with(separator)) {
            return separator.size();
        }
    }
    return 0;
}

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

bool looksLikeWaybillNumber(std::string_view cell) {
    if (cell.size() < 8 || cell.size() > 30) {
        return false;
    }
    if (!std::all_of(cell.begin(), cell.end(),
                     [](char c) { return isDigit(c) || isAsciiLetter(c); })) {
        return false;
    }
    const auto digits = std::count_if(cell.begin(), cell.end(), isDigit);
    if (digits < 8) {
        return false;
    }
    const bool allDigits = digits == static_cast<long>(cell.size());
    if (allDigits && cell.size() == 11 && cell[0] == '1' && cell[1] >= '3') {
        return false;  // a mainland mobile number
    }
    return !(allDigits && cell.size() == 8 && isDateAt(cell));  // an order sheet's date
}

bool looksLikeOrderNumber(std::string_view cell) {
    // Shop orders are long digit strings (18 or 19 digits on the big marketplaces) or a
    // date followed by a running number, sometimes behind a letter prefix ("DD2026121300012").
    const auto letters = static_cast<std::size_t>(
        std::find_if_not(cell.begin(), cell.end(), isAsciiLetter) - cell.begin());
    const std::string_view digits = cell.substr(letters);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) {
        return false;
    }
    if (letters == 0 && digits.size() >= 17) {
        return true;
    }
    return digits.size() > 8 && isDateAt(digits);
}

WaybillLine splitWaybillLine(std::string_view line) {
    WaybillLine result;
    std::vector<std::string> cells;
    std::size_t start = 0;
    bool separated = false;
    for (std::size_t at = 0; at < line.size();) {
        if (const std::size_t length = separatorAt(line, at); length > 0) {
            cells.push_back(trimWhiteSpace(line.substr(start, at - start)));
            at += length;
            start = at;
            separated = true;
        } else {
            ++at;
        }
    }
    if (!separated) {
        result.number = trimWhiteSpace(line);
        return result;
    }
    cells.push_back(trimWhiteSpace(line.substr(start)));
    std::erase_if(cells, [](const std::string& cell) { return cell.empty(); });
    if (cells.size() <= 1) {
        result.number = cells.empty() ? std::string() : std::move(cells.front());
        return result;
    }

    const auto qualifying = std::count_if(cells.begin(), cells.end(), [](const std::string& cell) {
        return looksLikeWaybillNumber(cell);
    });
    if (qualifying == 0) {
        result.ambiguous = true;
        result.number = trimWhiteSpace(line);
        return result;
    }
    // Several candidates: an order sheet's order number qualifies too, so a single candidate
    // that does not have an order number's shape decides; otherwise the first one stands.
    const auto waybillShaped = [](const std::string& cell) {
        return looksLikeWaybillNumber(cell) && !looksLikeOrderNumber(cell);
    };
    auto number = cells.end();
    if (qualifying > 1 && std::count_if(cells.begin(), cells.end(), waybillShaped) == 1) {
        number = std::find_if(cells.begin(), cells.end(), waybillShaped);
    } else {
        result.ambiguous = qualifying > 1;
        number = std::find_if(cells.begin(), cells.end(),
                              [](const std::string& cell) { return looksLikeWaybillNumber(cell); });
    }
    for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
        if (cell == number) {
            continue;
        }
        if (!result.label.empty()) {
            result.label += ' ';
        }
        result.label += *cell;
    }
    result.number = std::move(*number);
    return result;
}

namespace {

// Calls `take(raw line, its split)` for each line that holds a number, in order.
template <typename Take>
void forEachNumberedLine(std::string_view text, Take take) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isLineBreak(text[end])) {
            ++end;
        }
        const std::string_view raw = text.substr(start, end - start);
        WaybillLine line = splitWaybillLine(raw);
        if (!line.number.empty()) {
            take(raw, std::move(line));
        }
        // "\r\n" is one break; a lone "\r" or "\n" is one too.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
}

}  // namespace

std::vector<WaybillLine> splitWaybillLines(std::string_view text) {
    std::vector<WaybillLine> lines;
    forEachNumberedLine(
        text, [&](std::string_view, WaybillLine line) { lines.push_back(std::move(line)); });
    return lines;
}

std::string waybillLinesAt(std::string_view text, const std::vector<std::size_t>& positions) {
    std::string picked;
    std::size_t position = 0;
    std::size_t next = 0;  // index into positions
    forEachNumberedLine(text, [&](std::string_view raw, const WaybillLine&) {
        while (next < positions.size() && positions[next] < position) {
            ++next;  // out of order or repeated: taken once
        }
        if (next < positions.size() && positions[next] == position) {
            picked.append(raw);
            picked += '\n';
            ++next;
        }
        ++position;
    });
    return picked;
}

}  // namespace tarnelo
