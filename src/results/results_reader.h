#pragma once
// Reads the JSON text of a results file event by event, building the rows as it goes: no
// document tree is made, and a file of the wrong shape is given up at the first value that
// does not fit (a foreign file at its first key), however big it is.

#include <functional>
#include <istream>
#include <string_view>

#include "results/results_store.h"

namespace tarnelo {

ResultsRead readResultsText(std::string_view text);
// The same from a stream, read as it goes (a long file is never held whole). A failure to
// read the stream comes out as the stream's exception, not as a damaged file.
ResultsRead readResultsStream(std::istream& in);

// Takes each row of a file with the byte range [begin, end) of its text.
using ResultsRowSink =
    std::function<void(QueriedRow&& row, std::streamoff begin, std::streamoff end)>;
// As readResultsStream, but each row goes to `sink` as it is read; the outcome holds none.
ResultsRead readResultsRows(std::istream& in, const ResultsRowSink& sink);

}  // namespace tarnelo
