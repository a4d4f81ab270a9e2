/*
 * Builds the rows for the numbers a stopped run never reached. It indexes the earlier rows by
 * their number cell, then walks the list from shownCount onwards, copying a known row or starting
 * an empty one. Each row then gets its sequence number from its place in the list.
 */
#include "shell/run/stopped_run_rows.h"

#include <unordered_map>

namespace tarnelo {

std::vector<ResultRow> rowsNotReached(const std::vector<std::string>& numbers,
                                      std::size_t shownCount,
                                      const std::vector<QueriedRow>& earlier) {
    std::unordered_map<std::string, const ResultRow*> known;
    for (const QueriedRow& row : earlier) {
        // A number seen twice in `earlier` keeps the row of its last entry, because each later
        // entry overwrites the map slot.
        known[row.row.cells[kColumnNumber]] = &row.row;
    }
    std::vector<ResultRow> rows;
    // Example: with 10 numbers and shownCount 4, positions 4 to 9 become rows numbered 5 to 10.
    // When shownCount is at or past the list's end, the result is empty.
    for (std::size_t position = shownCount; position < numbers.size(); ++position) {
        const std::string& number = numbers[position];
        ResultRow row;
        if (const auto found = known.find(number); found != known.end()) {
            row = *found->second;
            row.reminders.clear();  // nothing new was learnt of it
        } else {
            row.cells[kColumnNumber] = number;
        }
        // The sequence cell is always rewritten, so a copied row never keeps the position it had
        // in an earlier run.
        row.cells[kColumnSeq] = std::to_string(position + 1);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace tarnelo
