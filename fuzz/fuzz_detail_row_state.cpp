// A detail page cut into events and turned into a result row with its state, colours,
// reminders and history tip; and a bare record text through the row state tests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/row_builder.h"
#include "engine/row_state.h"
#include "engine/tracking_protocol.h"
#include "fuzz_input.h"
#include "results/detail_text.h"

using tarnelo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarnelo::fuzz::FuzzInput input(data, size);
    const std::string carrierName(input.text());
    const std::string record(input.text());
    const std::string_view page = input.text();
    const std::string number = "YT1234567890";

    tarnelo::RegexObject regex;
    const std::vector<tarnelo::EventMatch> events = tarnelo::parseEventMatches(page, regex);
    const tarnelo::ResultRow row =
        tarnelo::buildResultRow(1, number, "yuantong", events, carrierName);
    check(row.cells[tarnelo::kColumnNumber] == number, "the row lost its number");
    check(row.history.size() == events.size(), "history and events differ in length");
    if (events.empty()) {
        check(row.cells[tarnelo::kColumnState] == tarnelo::kFailureState,
              "no events, yet no failure row");
    }
    (void)tarnelo::historyTipText(row);

    // The row state tests straight on a record text, without the page pattern around it.
    tarnelo::ResultRow bare;
    bare.cells[tarnelo::kColumnNumber] = number;
    const tarnelo::EventMatch last{"2024-05-01", "08:00:00", record};
    tarnelo::applyRowStateTests(bare, last, carrierName);
    const std::string& remark = bare.cells[tarnelo::kColumnRemark];
    check(remark == tarnelo::kRemarkSigned || remark == tarnelo::kRemarkNotSigned,
          "a success row without a signed or unsigned remark");
    for (const std::string& reminder : bare.reminders) {
        check(reminder.find(number) != std::string::npos, "a reminder without the number");
    }
    (void)tarnelo::reminderText(carrierName, number, last);
    return 0;
}
