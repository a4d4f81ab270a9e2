/*
 * Builds the eight environment variables an on-change command receives: the row's number, label,
 * carrier, state, remark, record and time cells, plus a 0 or 1 stale flag.
 */
#include "cli/hook_environment.h"

namespace tarnelo::cli {

HookEnvironment changeHookEnvironment(const ResultRow& row, bool stale) {
    return {
        {"TARNELO_NUMBER", row.cells[kColumnNumber]},
        {"TARNELO_LABEL", row.label},
        {"TARNELO_CARRIER", row.cells[kColumnCarrier]},
        {"TARNELO_STATE", row.cells[kColumnState]},
        {"TARNELO_REMARK", row.cells[kColumnRemark]},
        {"TARNELO_RECORD", row.cells[kColumnRecord]},
        {"TARNELO_TIME", row.cells[kColumnTime]},
        {"TARNELO_STALE", stale ? "1" : "0"},
    };
}

}  // namespace tarnelo::cli
