#pragma once
// Turns the outcome of one number's requests into its result row.

#include <string>
#include <string_view>
#include <vector>

#include "engine/event_match.h"
#include "engine/result_row.h"

namespace tarnelo {

// With at least one event: a success row from the last event (time "date time", the
// carrier name, the record, then the row state tests) whose history holds every event
// in page order. Without events: the failure row ("提示：该单号不存在或已过期", "查询失败",
// "异常"; time and carrier empty, no history). `position` counts from 1, `number` is the
// input line as typed, `carrierCode` the last candidate's code ("" when none).
ResultRow buildResultRow(int position, const std::string& number, const std::string& carrierCode,
                         const std::vector<EventMatch>& events, std::string_view carrierName);

// The row of a number whose detection, or whose last candidate's detail request, failed:
// record "网络错误：" + reason, state "查询失败", remark "异常", no colour, no history.
ResultRow buildNetworkErrorRow(int position, const std::string& number,
                               const std::string& carrierCode, const std::string& reason);

}  // namespace tarnelo
