#pragma once
// Delivery state of a success row: the fixed substring tests on the last event's record
// text, the keyword table where those tests leave the record open, cell colours and the
// delivery reminder texts.

#include <string>
#include <string_view>

#include "engine/event_match.h"
#include "engine/result_row.h"

namespace tarnelo {

// Remark words of a success row.
inline constexpr std::string_view kRemarkSigned = "已签收";
inline constexpr std::string_view kRemarkNotSigned = "未签收";

// Runs the row state tests on last.record (the text of the row's record cell) and
// writes the state and remark cells and the per-cell colours of `row`, replacing what
// they held. Colours follow the final state: 已签收 blue on columns 0-6; 派件中 and 派送中
// red on 0-5 with exactly one reminder text appended to row.reminders; 已收件 and 已揽收
// violet on 0-5; any other state none. A record with "签收失败" or "失败签收" is never
// signed. `row.cells[kColumnNumber]` must already hold the number; `carrierName` is the
// clean carrier name ("" when unknown).
void applyRowStateTests(ResultRow& row, const EventMatch& last, std::string_view carrierName);

// The reminder text for one out-for-delivery finding, two lines each ended by "\r\n":
// "快递名称：<name>   快递单号：<number>" and "<date> <time>  <record>". The carrier
// name appears with every blank removed.
std::string reminderText(std::string_view carrierName, std::string_view number,
                         const EventMatch& last);

}  // namespace tarnelo
