#pragma once
// The results file: the rows of the last run, kept between starts of the program (and
// between tarnelo-cli runs given --state). JSON with a format name (always the first key,
// so a foreign file is told at once) and version; every cell, colour, the history, carrier
// code, network error and the time each row was answered, one row a line. A failed row that
// kept the parcel's last good answer is stored as that answer, with the failure apart
// ("failure": {"networkError", "at"}); files without that key read as before. Reminders
// are not kept: they belong to the run that raised them.
//
// Reading goes value by value without building a document: a file of the wrong shape is
// refused at the first value that does not fit, at any size.
//
// Saving is atomic: a temporary file beside the target, flushed to disk, renamed over it.
// Loading never throws: a file that cannot be used comes back as an error value, and a
// damaged or foreign file is moved aside so the next save cannot destroy it.

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/queried_row.h"
#include "results/durable_write.h"

namespace tarnelo {

inline constexpr std::string_view kResultsFormatName = "tarnelo-results";
inline constexpr int kResultsFormatVersion = 1;

struct SavedResults {
    WallClock::time_point savedAt{};
    std::vector<QueriedRow> rows;
};

// The text of a results file made a row at a time: a long run can write its rows as they
// come and keep only this text, not the rows as well. Text that is not valid UTF-8 is
// written with U+FFFD in its place.
class ResultsText {
public:
    ResultsText();
    // Room for about `bytes` of text, so that a long text is not copied as it grows.
    void reserve(std::size_t bytes) { text_.reserve(bytes); }
    void add(const QueriedRow& row);
    // The whole file, saved at `savedAt`; this is left empty.
    std::string finish(WallClock::time_point savedAt);

private:
    std::string text_;
    bool empty_ = true;
};

// The file's JSON text.
std::string resultsToJson(const SavedResults& results);

enum class ResultsReadStatus {
    Ok,
    Damaged,  // not JSON, or JSON whose fields are missing or of the wrong kind
    Foreign,  // JSON, but not a results file of this program
    TooNew,   // a results file of a later format version
};

struct ResultsRead {
    ResultsReadStatus status = ResultsReadStatus::Ok;
    SavedResults results;  // empty unless Ok
    std::string reason;    // what was wrong, for logs; "" when Ok
};

// Reads the JSON text of a results file; never throws.
ResultsRead resultsFromJson(std::string_view text);

// Writes `results` to `file` atomically (durable_write.h), creating its folder when missing.
// Returns "" on success, otherwise a reason; the previous file is then left as it was, and
// `error`, when given, receives the failure.
std::string saveResults(const std::filesystem::path& file, const SavedResults& results,
                        FileWriteError* error = nullptr);
// The same for rows already written out as text (tarnelo-cli's --state).
std::string saveResults(const std::filesystem::path& file, ResultsText rows,
                        WallClock::time_point savedAt);

enum class ResultsLoadStatus {
    Ok,
    Missing,     // no file there: no previous results
    Unreadable,  // there but cannot be read (permissions, a folder); left where it is
    MovedAside,  // damaged, foreign or too new: moved to `movedTo`
    Unusable,    // damaged, foreign or too new, and it could not be moved aside either
};

struct ResultsLoad {
    ResultsLoadStatus status = ResultsLoadStatus::Missing;
    SavedResults results;           // the rows when Ok
    std::filesystem::path movedTo;  // where the file went when MovedAside
    std::string reason;             // why it could not be used; "" for Ok and Missing
};

// Reads `file`. A file that cannot be used as results is renamed to
// "<name>.damaged-YYYYMMDD-HHMMSS" (local time of `now`; "-2", "-3"… added when taken).
// Never throws.
ResultsLoad loadResults(const std::filesystem::path& file, WallClock::time_point now);

// A results file read once to check it and to note where each number's latest row lies,
// then each row read again when asked for: a long file costs a few dozen bytes a number
// instead of its rows. The file stays open until close() (or load() again); close it before
// the file is replaced.
class ResultsOnDisk {
public:
    // As loadResults, without rows.
    ResultsLoad load(const std::filesystem::path& file, WallClock::time_point now);
    // The number's latest row, or nullopt when the file has none (or it cannot be read now).
    std::optional<QueriedRow> latest(std::string_view number) const;
    void close();

private:
    struct Range {
        std::streamoff begin = 0;
        std::streamoff end = 0;
    };
    std::unordered_map<std::string, Range> latest_;
    std::unique_ptr<std::ifstream> in_;
};

// The status-line note for a load that found no usable results, or "" (Ok, Missing):
// "上次的查询结果无法读取，已另存为 <file name>" and similar.
std::string resultsLoadNote(const ResultsLoad& load);

// Local time of a wall-clock instant.
std::tm toLocalTime(WallClock::time_point when);

// "上次查询：12月11日 14:05，共41个快递单号"; the year comes first ("2025年12月11日") when
// the results are from another year than `nowLocal`.
std::string lastRunStatusText(const std::tm& savedLocal, const std::tm& nowLocal,
                              std::size_t rowCount);

}  // namespace tarnelo
