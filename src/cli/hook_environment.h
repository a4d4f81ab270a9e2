#pragma once
// What an --on-change command learns about its row: the row's texts as environment
// variables (TARNELO_NUMBER, TARNELO_LABEL, ...), never as arguments.

#include "cli/hook_runner.h"
#include "engine/result_row.h"

namespace tarnelo::cli {

// TARNELO_NUMBER, TARNELO_LABEL, TARNELO_CARRIER (the name), TARNELO_STATE, TARNELO_REMARK,
// TARNELO_RECORD, TARNELO_TIME (the last event's time as the service wrote it) and
// TARNELO_STALE ("1" for 疑似滞留, else "0"). Texts are the row's cells as they are.
HookEnvironment changeHookEnvironment(const ResultRow& row, bool stale);

}  // namespace tarnelo::cli
