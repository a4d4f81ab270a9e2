#pragma once
// One line of a waybill list as the number asked about and the label shown beside it. A
// line copied from an order sheet holds several cells (order number, name, waybill, phone);
// only the waybill is sent to the service, the other cells make the parcel's label.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnelo {

struct WaybillLine {
    std::string number;
    std::string label;       // "" when the line holds one cell
    bool ambiguous = false;  // cells, but none or more than one looked like a waybill number
                             // (order-number shapes set aside)
};

// 8 to 30 ASCII letters and digits, at least 8 of them digits; not a mainland mobile
// number (1[3-9] and 9 more digits, 11 in all) and not a date written 20YYMMDD.
bool looksLikeWaybillNumber(std::string_view cell);

// A shop's order number rather than a waybill: 17 or more digits, or a date 20YYMMDD with a
// running number after it, possibly behind letters. Decides between several candidates.
bool looksLikeOrderNumber(std::string_view cell);

// A line without a cell separator (tab, ",", "，", ";", "；") is one number: the line with
// surrounding white space removed, as typed, spaces inside included ("SF 1234 5678 9012"
// is asked about as it stands). A line with separators is split into cells, each trimmed:
// the one cell that looks like a waybill number is the number and the other non-empty cells,
// joined by one space, are the label. When no cell or several look like one, the first that
// does is the number (the others join the label), or the whole trimmed line when none does,
// and the line is ambiguous. A line with one non-empty cell is that cell, without a label.
WaybillLine splitWaybillLine(std::string_view line);

// The lines of a text ("\r\n", "\n" or a lone "\r" ends one) that hold something after
// trimming, each split as above. Not de-duplicated.
std::vector<WaybillLine> splitWaybillLines(std::string_view text);

// The lines of `text` at `positions` (0-based, ascending, counted as splitWaybillLines counts
// them), each as written and ended by "\n": a part of a list that splits into exactly those
// lines, labels and all.
std::string waybillLinesAt(std::string_view text, const std::vector<std::size_t>& positions);

}  // namespace tarnelo
