#include "engine/row_state.h"

#include "engine/keyword_table.h"
#include "net/text.h"

namespace tarnelo {
namespace {

// Colours the columns 0 .. lastColumn.
void colourColumns(ResultRow& row, int lastColumn, Rgb colour) {
    for (int column = 0; column <= lastColumn; ++column) {
        row.colours[column] = colour;
    }
}

void setWords(ResultRow& row, std::string_view state, std::string_view remark) {
    row.cells[kColumnState] = state;
    row.cells[kColumnRemark] = remark;
}

bool has(std::string_view text, std::string_view word) {
    return containsText(text, word);
}

// A failed signing mentions 签收 too; it must never pass for a delivery.
bool countsAsSigned(std::string_view t) {
    if (has(t, "签收失败") || has(t, "失败签收")) {
        return false;
    }
    return (has(t, "由") && has(t, "签收")) || (has(t, "拍照") && has(t, "签收")) ||
           has(t, "投递并签收") || has(t, "收发章") || has(t, "已签收") || has(t, "本人签收") ||
           has(t, "速递易");
}

}  // namespace

std::string reminderText(std::string_view carrierName, std::string_view number,
                         const EventMatch& last) {
    std::string text = "快递名称：";
    text += removeBlanks(carrierName);
    text += "   快递单号：";
    text += number;
    text += "\r\n";
    text += last.date;
    text += " ";
    text += last.time;
    text += "  ";
    text += last.record;
    text += "\r\n";
    return text;
}

void applyRowStateTests(ResultRow& row, const EventMatch& last, std::string_view carrierName) {
    const std::string_view t = last.record;
    // A failed signing mentions 签收 too; no signing test may take it.
    const bool failedSigning = has(t, "签收失败") || has(t, "失败签收");

    row.cells[kColumnState].clear();
    row.cells[kColumnRemark].clear();
    row.colours.fill(std::nullopt);

    // The tests run in this order; each later one overwrites what the earlier ones wrote.
    if (has(t, "失败签收")) {
        setWords(row, "签收失败", kRemarkNotSigned);
    }

    if (has(t, "发往")) {
        setWords(row, "运输中", kRemarkNotSigned);
    } else if (has(t, "已签收") && !failedSigning) {
        setWords(row, "已签收", kRemarkSigned);
    } else if (has(t, "派件")) {
        setWords(row, "派件中", kRemarkNotSigned);
    } else if (has(t, "已收件")) {
        setWords(row, "已收件", kRemarkNotSigned);
    } else if (const auto verdict = classifyEventText(t)) {
        setWords(row, verdict->state, verdict->remark);
    }

    if (has(t, "已揽收")) {
        setWords(row, "已揽收", kRemarkNotSigned);
    }

    if (has(t, "派送")) {
        setWords(row, "派送中", kRemarkNotSigned);
    }

    if (countsAsSigned(t)) {
        setWords(row, "已签收", kRemarkSigned);
    } else if (row.cells[kColumnState] != "已签收") {
        // A row the keyword table found delivered ("完成配送") keeps its remark.
        row.cells[kColumnRemark] = kRemarkNotSigned;
    }

    if (has(t, "留仓") || has(t, "滞留")) {
        setWords(row, "留仓", kRemarkNotSigned);
    }

    // Colours and the reminder follow the state the row ends with.
    const std::string& state = row.cells[kColumnState];
    if (state == "已签收") {
        colourColumns(row, kColumnRemark, kColourSigned);
    } else if (state == "派件中" || state == "派送中") {
        colourColumns(row, kColumnState, kColourDelivering);
        row.reminders.push_back(reminderText(carrierName, row.cells[kColumnNumber], last));
    } else if (state == "已收件" || state == "已揽收") {
        colourColumns(row, kColumnState, kColourPickedUp);
    }
}

}  // namespace tarnelo
