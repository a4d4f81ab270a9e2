#include "results/last_good_answer.h"

#include <cstdio>
#include <utility>

#include "results/results_store.h"

namespace tarnelo {

namespace {

bool hasEvents(const ResultRow& row) {
    // A row counts as answered only with no network error and at least one history line.
    return row.networkError.empty() && !row.history.empty();
}

// "12月11日 14:05", local time.
std::string answerTimeText(WallClock::time_point when) {
    const std::tm local = toLocalTime(when);
    char text[32];
    // tm_mon counts from 0, hence the +1: month 0, day 3 and 9:07 give "1月3日 09:07".
    std::snprintf(text, sizeof text, "%d月%d日 %02d:%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return text;
}

}  // namespace

const ResultRow* goodAnswerOf(const ResultRow& row) {
    if (row.lastGood) {
        return &row.lastGood->row;
    }
    return hasEvents(row) ? &row : nullptr;
}

ResultRow rowKeepingAnswer(const std::string& seq, const std::string& number,
                           const std::string& reason, std::shared_ptr<const LastGoodAnswer> good) {
    // good must not be null: it is dereferenced at once.
    ResultRow row = good->row;
    row.cells[kColumnSeq] = seq;
    row.cells[kColumnNumber] = number;
    row.cells[kColumnRecord] = kNetworkErrorPrefix + reason + "（上次结果：" +
                               answerTimeText(good->answeredAt) + "）" +
                               good->row.cells[kColumnRecord];
    row.colours.fill(kColourOld);
    row.reminders.clear();  // the answer raised its reminders when it came
    row.networkError = reason;
    // Moved last, because good is still read while the record text is built above.
    row.lastGood = std::move(good);
    return row;
}

std::array<std::string, kColumnCount> knownCells(const ResultRow& row) {
    if (!row.lastGood) {
        return row.cells;
    }
    std::array<std::string, kColumnCount> cells = row.lastGood->row.cells;
    // Only 序号 and number come from the failed row; every other column shows the kept answer.
    cells[kColumnSeq] = row.cells[kColumnSeq];
    cells[kColumnNumber] = row.cells[kColumnNumber];
    return cells;
}

LastGoodAnswers::LastGoodAnswers(const std::vector<QueriedRow>& previous) {
    for (const QueriedRow& queried : previous) {
        // The keys view the numbers stored inside previous; when a number repeats, the later row
        // wins.
        latest_[queried.row.cells[kColumnNumber]] = &queried;
    }
}

ResultRow LastGoodAnswers::keep(ResultRow row) const {
    // Rows without an error pass through unchanged, and rows already keeping an answer are not
    // wrapped a second time.
    if (row.networkError.empty() || row.lastGood) {
        return row;
    }
    // A lookup, when set, is used instead of the map.
    if (lookup_) {
        const std::optional<QueriedRow> before = lookup_(row.cells[kColumnNumber]);
        return before ? keepAnswerOf(std::move(row), *before) : row;
    }
    const auto found = latest_.find(row.cells[kColumnNumber]);
    if (found == latest_.end()) {
        return row;
    }
    return keepAnswerOf(std::move(row), *found->second);
}

ResultRow LastGoodAnswers::keepAnswerOf(ResultRow row, const QueriedRow& before) const {
    std::shared_ptr<const LastGoodAnswer> good = before.row.lastGood;
    if (!good) {
        if (!hasEvents(before.row)) {
            return row;
        }
        LastGoodAnswer answer{before.row, before.queriedAt};
        // Cleared so the kept answer neither raises reminders again nor nests another kept answer.
        answer.row.reminders.clear();
        answer.row.lastGood.reset();
        good = std::make_shared<const LastGoodAnswer>(std::move(answer));
    }
    return rowKeepingAnswer(row.cells[kColumnSeq], row.cells[kColumnNumber], row.networkError,
                            std::move(good));
}

}  // namespace tarnelo
