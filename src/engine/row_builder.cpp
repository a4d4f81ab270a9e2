/*
 * Assembles result rows. buildResultRow turns a number's parsed events into a row whose last event
 * fills the time, record and state columns; buildNetworkErrorRow makes the row for a number whose
 * requests failed.
 */
#include "engine/row_builder.h"

#include "engine/row_state.h"
#include "engine/tracking_protocol.h"

namespace tarnelo {

ResultRow buildResultRow(int position, const std::string& number, const std::string& carrierCode,
                         const std::vector<EventMatch>& events, std::string_view carrierName) {
    ResultRow row;
    row.cells[kColumnSeq] = std::to_string(position);
    row.cells[kColumnNumber] = number;
    row.carrierCode = carrierCode;
    // No events means the detail page matched nothing. The failure texts fill record, state and
    // remark, while the time and carrier cells and the history stay empty; carrierCode is still
    // kept.
    if (events.empty()) {
        row.cells[kColumnRecord] = kFailureRecord;
        row.cells[kColumnState] = kFailureState;
        row.cells[kColumnRemark] = kFailureRemark;
        return row;
    }
    row.history.reserve(events.size());
    for (const EventMatch& event : events) {
        row.history.push_back(historyLine(event));
    }
    // Events are in page order, so the last one is taken as the latest. Its date "D" and time "T"
    // join as "D T".
    const EventMatch& last = events.back();
    row.cells[kColumnTime] = last.date + " " + last.time;
    row.cells[kColumnCarrier] = std::string(carrierName);
    row.cells[kColumnRecord] = last.record;
    // Runs last, once the time, carrier and record cells already hold the last event's values.
    applyRowStateTests(row, last, carrierName);
    return row;
}

ResultRow buildNetworkErrorRow(int position, const std::string& number,
                               const std::string& carrierCode, const std::string& reason) {
    ResultRow row;
    row.cells[kColumnSeq] = std::to_string(position);
    row.cells[kColumnNumber] = number;
    // The record is the prefix plus the reason, and networkError keeps the bare reason. The
    // carrier cell stays empty even though the code is kept.
    row.cells[kColumnRecord] = kNetworkErrorPrefix + reason;
    row.cells[kColumnState] = kFailureState;
    row.cells[kColumnRemark] = kFailureRemark;
    row.carrierCode = carrierCode;
    row.networkError = reason;
    return row;
}

}  // namespace tarnelo
