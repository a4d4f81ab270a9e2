#pragma once
// How a batch's parcels stand, for the closing line of tarnelo-cli: how many are signed,
// out for delivery, on their way, picked up, 疑似滞留 and failed.

#include <string>

#include "engine/result_row.h"

namespace tarnelo {

struct BatchCounts {
    int signedFor = 0;   // 备注 "已签收"
    int delivering = 0;  // a state with "派" (派件中, 派送中)
    int inTransit = 0;   // every other state with events (运输中, 疑难件, ...)
    int pickedUp = 0;    // 已揽收, 已收件
    int stale = 0;       // 疑似滞留; these rows count in one of the groups above as well
    int failed = 0;      // 查询失败 without a network error (no such number, no events)
    int networkErrors = 0;

    // Counts a row in the one group it belongs to (a network-error row only as such,
    // whatever earlier answer it shows), and as 疑似滞留 when `stale`.
    void add(const ResultRow& row, bool stale);
};

// "，2个已签收，1个派件中，3个运输中，1个已揽收，1个疑似滞留，1个查询失败": the groups in
// this order, each only when it holds a row; "" when none does. Network errors are left out
// (the summary before it names them).
std::string batchCountsText(const BatchCounts& counts);

}  // namespace tarnelo
