#pragma once
// One row of the results list, as the batch run produces it.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnelo {

enum Column : int {
    kColumnSeq = 0,
    kColumnNumber,
    kColumnTime,
    kColumnCarrier,
    kColumnRecord,
    kColumnState,
    kColumnRemark,
    kColumnCount
};

// Column titles of the results list, in column order.
inline constexpr std::array<const char*, kColumnCount> kColumnTitles = {
    "序号",     "运单号", "最后扫描时间", "快递公司", "最后记录（双击查看详细走件流程）",
    "最后状态", "备注"};

// Text colour as 0xRRGGBB.
using Rgb = std::uint32_t;
inline constexpr Rgb kColourSigned = 0x0000FF;      // blue
inline constexpr Rgb kColourDelivering = 0xFF0000;  // red
inline constexpr Rgb kColourPickedUp = 0x9000FF;    // violet
inline constexpr Rgb kColourOld = 0x808080;         // grey: a row standing in for an old answer

inline constexpr const char* kFailureRecord = "提示：该单号不存在或已过期";
inline constexpr const char* kFailureState = "查询失败";
inline constexpr const char* kFailureRemark = "异常";
// A row whose requests failed: this prefix and the reason make its record; state and
// remark are those of the failure row.
inline constexpr const char* kNetworkErrorPrefix = "网络错误：";

struct LastGoodAnswer;

struct ResultRow {
    std::array<std::string, kColumnCount> cells;
    std::array<std::optional<Rgb>, kColumnCount> colours;  // nullopt: the list's own colour
    std::string carrierCode;             // code of the last candidate, "" when none
    std::vector<std::string> history;    // "date time record" per event, page order
    std::vector<std::string> reminders;  // reminder texts this row raised, in order
    std::string networkError;            // why the service could not be asked; "" when it was
    std::string label;                   // the other cells of the number's line; "" when none
    // Set on a network-error row of a parcel answered before: the row shows that answer
    // (grey, the failure and the answer's age in the record cell) and this holds it as it
    // was. Shared: rows are copied often and the answer never changes.
    std::shared_ptr<const LastGoodAnswer> lastGood;
};

// A parcel's last answer with events, and when it came.
struct LastGoodAnswer {
    ResultRow row;
    std::chrono::system_clock::time_point answeredAt{};
};

}  // namespace tarnelo
