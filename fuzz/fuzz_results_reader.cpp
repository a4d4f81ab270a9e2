// Any bytes read as a results (or --state) file: the reader never throws or crashes, says
// why it refuses a file, and what it reads is written back as a file that reads again and
// writes the same text (text that is not UTF-8 is replaced once, on the first write).

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "results/results_store.h"

using tarnelo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tarnelo::ResultsRead read = tarnelo::resultsFromJson(text);
    if (read.status != tarnelo::ResultsReadStatus::Ok) {
        check(!read.reason.empty(), "a refused file without a reason");
        check(read.results.rows.empty(), "a refused file with rows");
        return 0;
    }
    check(read.reason.empty(), "a file read with a reason");

    const std::string written = tarnelo::resultsToJson(read.results);
    check(tarnelo::fuzz::isValidUtf8(written), "written file is not UTF-8");
    const tarnelo::ResultsRead again = tarnelo::resultsFromJson(written);
    check(again.status == tarnelo::ResultsReadStatus::Ok, "written file does not read back");
    check(again.results.rows.size() == read.results.rows.size(), "rows lost on the way");
    check(again.results.savedAt == read.results.savedAt, "save time changed on the way");
    for (std::size_t i = 0; i < read.results.rows.size(); ++i) {
        const tarnelo::QueriedRow& before = read.results.rows[i];
        const tarnelo::QueriedRow& after = again.results.rows[i];
        check(after.queriedAt == before.queriedAt, "a row's time changed");
        check(after.carriedOver == before.carriedOver, "a row's carried mark changed");
        check(after.row.colours == before.row.colours, "a row's colours changed");
        check(after.row.history.size() == before.row.history.size(), "a row's history changed");
        check((after.row.lastGood == nullptr) == (before.row.lastGood == nullptr),
              "a kept answer was lost or made up");
        if (before.row.lastGood) {
            check(after.row.lastGood->answeredAt == before.row.lastGood->answeredAt,
                  "a kept answer's time changed");
        }
    }
    check(tarnelo::resultsToJson(again.results) == written, "writing is not stable");
    return 0;
}
