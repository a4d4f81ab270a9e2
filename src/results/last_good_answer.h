#pragma once
// The last good answer survives a failure. When a parcel's requests fail, the row does not
// forget what the service said before: it shows that earlier answer's cells (carrier, time,
// record, state, remark, history), grey, with the failure and the answer's age in front of
// its record: "网络错误：连接失败（上次结果：12月11日 14:05）【杭州市】已揽收". A parcel never
// answered before keeps the plain network-error row.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/queried_row.h"
#include "engine/result_row.h"

namespace tarnelo {

// The answer a row stands for: its own cells when it was answered, the kept answer when it
// stands in for one, nothing (nullptr) when it holds no answer with events.
const ResultRow* goodAnswerOf(const ResultRow& row);

// The row of a failed request (`reason`) for a parcel whose last good answer is `good`:
// that answer's cells, history and carrier code under this row's 序号 and number, every
// column grey, the record cell led by the failure and the answer's time (local).
ResultRow rowKeepingAnswer(const std::string& seq, const std::string& number,
                           const std::string& reason, std::shared_ptr<const LastGoodAnswer> good);

// The cells an export writes: what is known of the parcel, so the kept answer's cells (not
// the failure's) for a row standing in for one.
std::array<std::string, kColumnCount> knownCells(const ResultRow& row);

// The latest earlier row of a number, wherever the earlier results are kept (in memory, or
// in a file read again row by row); nullopt when there is none.
using EarlierRowLookup = std::function<std::optional<QueriedRow>(std::string_view number)>;

// The last good answer of each number of earlier results, looked up as rows come in.
class LastGoodAnswers {
public:
    LastGoodAnswers() = default;
    // Holds pointers into `previous`, which must outlive it.
    explicit LastGoodAnswers(const std::vector<QueriedRow>& previous);
    explicit LastGoodAnswers(EarlierRowLookup lookup) : lookup_(std::move(lookup)) {}

    // `row` as it is, unless it is a network-error row for a number answered before: then
    // the row keeping that answer.
    ResultRow keep(ResultRow row) const;

private:
    ResultRow keepAnswerOf(ResultRow row, const QueriedRow& before) const;

    // The latest row with that number, when it holds or keeps an answer with events.
    std::unordered_map<std::string_view, const QueriedRow*> latest_;
    EarlierRowLookup lookup_;  // instead of latest_ when set
};

}  // namespace tarnelo
