/*
 * Writes results files as JSON text a row at a time and reads them back through the streaming
 * reader, moving aside any file that cannot be used. ResultsText writes the head with a blank slot
 * for the save time and then appends one compact object per row; finish() fills the slot and
 * closes the array. saveResults passes that text to writeFileAtomically. loadResults and
 * ResultsOnDisk::load share loadWith, which checks the file's type and size, parses it from a
 * stream, and renames a file whose read is not Ok to a time-stamped name. ResultsOnDisk keeps the
 * file open with each number's byte range so that latest() can parse one row again later.
 */
#include "results/results_store.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "results/durable_write.h"
#include "results/results_reader.h"

namespace tarnelo {

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// A results file bigger than this is not one this program wrote.
constexpr std::uintmax_t kMaxResultsFileSize = 256u * 1024 * 1024;

// Whole seconds since the clock's epoch; duration_cast truncates toward zero, so any fraction of a
// second is dropped.
std::int64_t toSeconds(WallClock::time_point when) {
    return std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
}

// No colour becomes JSON null. Otherwise only the low 24 bits are printed as six upper-case hex
// digits, so 0x12AB3 becomes "#012AB3". The 8 bytes hold '#', the six digits and the terminator.
ordered_json colourToJson(const std::optional<Rgb>& colour) {
    if (!colour) {
        return nullptr;
    }
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(*colour & 0xFFFFFF));
    return text;
}

ResultsRead failure(ResultsReadStatus status, std::string reason) {
    ResultsRead read;
    read.status = status;
    read.reason = std::move(reason);
    return read;
}

// std::tm counts years from 1900 and months from 0, hence the offsets; the result has the form
// YYYYMMDD-HHMMSS.
std::string timeStamp(WallClock::time_point now) {
    const std::tm local = toLocalTime(now);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// Renames an unusable file out of the way; returns the new path, or "" when it could not.
fs::path moveAside(const fs::path& file, WallClock::time_point now) {
    const std::string stamp = timeStamp(now);
    std::error_code ec;
    // Tries up to 100 names: "<name>.damaged-<stamp>" first, then the same name with "-2" through
    // "-100". symlink_status makes a dangling link count as a taken name.
    for (int n = 1; n <= 100; ++n) {
        std::string suffix = ".damaged-" + stamp;
        if (n > 1) {
            suffix += "-" + std::to_string(n);
        }
        fs::path target = file;
        target.replace_filename(file.filename().u8string() +
                                std::u8string(suffix.begin(), suffix.end()));
        if (fs::exists(fs::symlink_status(target, ec))) {
            continue;
        }
        // Only the first free name is tried. If the rename fails, the function returns an empty
        // path rather than moving on to the next suffix.
        fs::rename(file, target, ec);
        return ec ? fs::path() : target;
    }
    // All 100 names are taken, so nothing was moved.
    return {};
}

// The UTF-8 bytes are copied one by one so the name can be joined to the UTF-8 note text.
std::string fileNameText(const fs::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

// The head of the file. The save time is written last, into room left for it (JSON allows
// the spaces before it), so the rows need not be copied behind a head written at the end.
constexpr std::string_view kSavedAtKey = ",\"savedAt\":";
// Twenty characters hold any int64 in decimal, including "-9223372036854775808".
constexpr std::size_t kSavedAtRoom = 20;

ResultsText::ResultsText() {
    // The format's name comes first: that is how the reader tells a foreign file at once.
    text_ = "{\"format\":\"" + std::string(kResultsFormatName) +
            "\",\"version\":" + std::to_string(kResultsFormatVersion) + std::string(kSavedAtKey) +
            std::string(kSavedAtRoom, ' ') + ",\"rows\":[";
}

void ResultsText::add(const QueriedRow& queried) {
    // A row standing in for an earlier answer is kept as that answer, with the failure
    // that came after it apart: the next start and the next comparison see the answer.
    const ResultRow& row = queried.row.lastGood ? queried.row.lastGood->row : queried.row;
    ordered_json item;
    // The sequence and number cells come from the current row even when the rest comes from the
    // kept answer, so the row keeps its place and its number.
    std::array<std::string, kColumnCount> cells = row.cells;
    cells[kColumnSeq] = queried.row.cells[kColumnSeq];
    cells[kColumnNumber] = queried.row.cells[kColumnNumber];
    item["cells"] = cells;
    ordered_json colours = ordered_json::array();
    for (const std::optional<Rgb>& colour : row.colours) {
        colours.push_back(colourToJson(colour));
    }
    item["colours"] = std::move(colours);
    item["carrierCode"] = row.carrierCode;
    item["history"] = row.history;
    item["networkError"] = row.networkError;
    // When a kept answer stands in for the row, queriedAt is the time of that answer, and the time
    // of this run's failed query goes under "failure"/"at".
    item["queriedAt"] =
        toSeconds(queried.row.lastGood ? queried.row.lastGood->answeredAt : queried.queriedAt);
    item["carriedOver"] = queried.carriedOver;
    if (queried.row.lastGood) {
        item["failure"] = {{"networkError", queried.row.networkError},
                           {"at", toSeconds(queried.queriedAt)}};
    }
    // The first row follows a bare newline and each later row follows ",\n", so the array never
    // starts with a comma.
    text_ += empty_ ? "\n" : ",\n";  // one row a line
    empty_ = false;
    // An indent of -1 dumps the object compactly on one line. The replace handler writes invalid
    // UTF-8 as U+FFFD instead of throwing.
    text_ += item.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string ResultsText::finish(WallClock::time_point savedAt) {
    const std::string seconds = std::to_string(toSeconds(savedAt));
    // Finds the head's key. The head comes before every row, and quotes inside row strings are
    // escaped, so the first match is always the head's slot.
    const std::size_t room = text_.find(kSavedAtKey) + kSavedAtKey.size();
    // Right-aligns the digits in the slot. Ten digits go at room+10, leaving ten spaces before
    // them, which JSON reads as whitespace.
    text_.replace(room + kSavedAtRoom - seconds.size(), seconds.size(), seconds);
    text_ += "\n]}\n";
    std::string done = std::move(text_);
    *this = ResultsText();
    return done;
}

std::string resultsToJson(const SavedResults& results) {
    ResultsText text;
    for (const QueriedRow& row : results.rows) {
        text.add(row);
    }
    return text.finish(results.savedAt);
}

ResultsRead resultsFromJson(std::string_view text) {
    return readResultsText(text);
}

std::string saveResults(const fs::path& file, const SavedResults& results, FileWriteError* error) {
    std::string text;
    try {
        // Converting a row to JSON can throw. Such a failure is reported as a Write-stage error
        // with the exception's text, and nothing is written, so the previous file stays as it was.
        text = resultsToJson(results);
    } catch (const std::exception& e) {
        if (error != nullptr) {
            *error = FileWriteError{WriteStage::Write, WriteTargetProblem::None, {}, e.what()};
        }
        return e.what();
    }
    return writeFileAtomically(file, text, error);
}

std::string saveResults(const fs::path& file, ResultsText rows, WallClock::time_point savedAt) {
    // rows is taken by value, so finish() resets only this copy.
    return writeFileAtomically(file, rows.finish(savedAt));
}

namespace {

// Checks, opens and reads `file` with `read`, moving it aside when it cannot be used.
ResultsLoad loadWith(const fs::path& file, WallClock::time_point now,
                     const std::function<ResultsRead(std::ifstream&)>& read) {
    ResultsLoad load;
    std::error_code ec;
    // The error_code overload does not throw. A missing file returns the default Missing status.
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) {
        return load;
    }
    // From here on, every early return is Unreadable and leaves the file where it is.
    load.status = ResultsLoadStatus::Unreadable;
    if (ec || status.type() != fs::file_type::regular) {
        load.reason = ec ? ec.message() : "not a regular file";
        return load;
    }
    ResultsRead outcome;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        load.reason = ec.message();
        return load;
    }
    if (size > kMaxResultsFileSize) {
        // An oversized file is treated as Damaged without being opened, so it is moved aside like
        // any other bad file.
        outcome = failure(ResultsReadStatus::Damaged, "too large");
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in.is_open()) {
            load.reason = "cannot open the file";
            return load;
        }
        // Read as it is parsed: a long file is never held whole beside its rows. A read
        // error (the C++ library throws it from the stream's buffer) leaves the file be.
        try {
            outcome = read(in);
        } catch (const std::exception&) {
            load.reason = "cannot read the file";
            return load;
        }
        // Catches a read failure that set badbit without throwing.
        if (in.bad()) {
            load.reason = "cannot read the file";
            return load;
        }
    }
    if (outcome.status == ResultsReadStatus::Ok) {
        load.status = ResultsLoadStatus::Ok;
        load.results = std::move(outcome.results);
        load.results.rows.shrink_to_fit();  // no room left over from growing, on a long list
        return load;
    }
    load.reason = outcome.reason;
    // Only a read whose status is not Ok gets here. The status is Unusable when no new name could
    // be taken or the rename failed.
    load.movedTo = moveAside(file, now);
    load.status =
        load.movedTo.empty() ? ResultsLoadStatus::Unusable : ResultsLoadStatus::MovedAside;
    return load;
}

}  // namespace

ResultsLoad loadResults(const fs::path& file, WallClock::time_point now) {
    return loadWith(file, now, [](std::ifstream& in) { return readResultsStream(in); });
}

ResultsLoad ResultsOnDisk::load(const fs::path& file, WallClock::time_point now) {
    // Closing first means a failed load leaves no stale stream or ranges behind.
    close();
    std::unordered_map<std::string, Range> latest;
    ResultsLoad load = loadWith(file, now, [&latest](std::ifstream& in) {
        return readResultsRows(
            in, [&latest](QueriedRow&& row, std::streamoff begin, std::streamoff end) {
                // Only the byte range is kept and the parsed row is dropped. A later row with the
                // same number overwrites the earlier one, so each number maps to its last row.
                latest[row.row.cells[kColumnNumber]] = Range{begin, end};
            });
    });
    if (load.status == ResultsLoadStatus::Ok) {
        // The file is opened again after the check. If that fails, the load becomes Unreadable and
        // latest_ stays empty.
        in_ = std::make_unique<std::ifstream>(file, std::ios::binary);
        if (!in_->is_open()) {
            in_.reset();
            load.status = ResultsLoadStatus::Unreadable;
            load.reason = "cannot open the file";
            return load;
        }
        latest_ = std::move(latest);
    }
    return load;
}

std::optional<QueriedRow> ResultsOnDisk::latest(std::string_view number) const {
    const auto found = latest_.find(std::string(number));
    if (found == latest_.end() || !in_) {
        return std::nullopt;
    }
    // The row's text read again and read as a file of that one row.
    std::string text = "{\"format\":\"" + std::string(kResultsFormatName) +
                       "\",\"version\":" + std::to_string(kResultsFormatVersion) +
                       ",\"savedAt\":0,\"rows\":[";
    const std::size_t head = text.size();
    const auto length = static_cast<std::size_t>(found->second.end - found->second.begin);
    text.resize(head + length);
    // Clears eof and fail bits left by an earlier read, without which seekg and read would do
    // nothing.
    in_->clear();
    in_->seekg(found->second.begin);
    in_->read(text.data() + head, static_cast<std::streamsize>(length));
    // A short read means the file changed or shrank since load(), so no row is given.
    if (static_cast<std::size_t>(in_->gcount()) != length) {
        return std::nullopt;
    }
    text += "]}";
    ResultsRead read = readResultsText(text);
    if (read.status != ResultsReadStatus::Ok || read.results.rows.size() != 1) {
        return std::nullopt;
    }
    return std::move(read.results.rows.front());
}

void ResultsOnDisk::close() {
    in_.reset();
    latest_.clear();
}

std::string resultsLoadNote(const ResultsLoad& load) {
    // Unusable, and any value not listed, falls through to the general "ignored" text after the
    // switch.
    switch (load.status) {
        case ResultsLoadStatus::Ok:
        case ResultsLoadStatus::Missing:
            return {};
        case ResultsLoadStatus::Unreadable:
            return "上次的查询结果无法打开，已忽略";
        case ResultsLoadStatus::MovedAside:
            return "上次的查询结果无法读取，已另存为 " + fileNameText(load.movedTo);
        case ResultsLoadStatus::Unusable:
            break;
    }
    return "上次的查询结果无法读取，已忽略";
}

std::tm toLocalTime(WallClock::time_point when) {
    const std::time_t seconds = WallClock::to_time_t(when);
    std::tm local{};
#ifdef _WIN32
    ::localtime_s(&local, &seconds);
#else
    ::localtime_r(&seconds, &local);
#endif
    return local;
}

std::string lastRunStatusText(const std::tm& savedLocal, const std::tm& nowLocal,
                              std::size_t rowCount) {
    char text[64];
    // The year is shown only when it differs from the current one, and the 64-byte buffer holds
    // the longer form.
    if (savedLocal.tm_year != nowLocal.tm_year) {
        std::snprintf(text, sizeof text, "%d年%d月%d日 %02d:%02d", savedLocal.tm_year + 1900,
                      savedLocal.tm_mon + 1, savedLocal.tm_mday, savedLocal.tm_hour,
                      savedLocal.tm_min);
    } else {
        std::snprintf(text, sizeof text, "%d月%d日 %02d:%02d", savedLocal.tm_mon + 1,
                      savedLocal.tm_mday, savedLocal.tm_hour, savedLocal.tm_min);
    }
    return "上次查询：" + std::string(text) + "，共" + std::to_string(rowCount) + "个快递单号";
}

}  // namespace tarnelo
