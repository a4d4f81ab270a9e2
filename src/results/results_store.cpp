#include "results/results_store.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "results/durable_write.h"

namespace tarnelo {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A results file bigger than this is not one this program wrote.
constexpr std::uintmax_t kMaxResultsFileSize = 256u * 1024 * 1024;
// Seconds since 1970 that a time_point of the system clock holds without overflow.
constexpr std::int64_t kMaxSeconds = 9'000'000'000;

std::int64_t toSeconds(WallClock::time_point when) {
    return std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
}

json colourToJson(const std::optional<Rgb>& colour) {
    if (!colour) {
        return nullptr;
    }
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(*colour & 0xFFFFFF));
    return text;
}

// Thrown inside the reader only, for a field that is missing or of the wrong kind.
struct BadField {
    std::string what;
};

const json& field(const json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end()) {
        throw BadField{std::string("missing \"") + name + "\""};
    }
    return *found;
}

std::string stringField(const json& object, const char* name) {
    const json& value = field(object, name);
    if (!value.is_string()) {
        throw BadField{std::string("\"") + name + "\" is not a text"};
    }
    return value.get<std::string>();
}

WallClock::time_point timeField(const json& object, const char* name) {
    const json& value = field(object, name);
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
        value.get<std::int64_t>() > kMaxSeconds) {
        throw BadField{std::string("\"") + name + "\" is not a time"};
    }
    return WallClock::time_point(std::chrono::seconds(value.get<std::int64_t>()));
}

std::optional<Rgb> colourFromJson(const json& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
    if (text.size() != 7 || text[0] != '#') {
        throw BadField{"a colour is not #RRGGBB"};
    }
    Rgb rgb = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0) {
            throw BadField{"a colour is not #RRGGBB"};
        }
        rgb = rgb << 4 | static_cast<Rgb>(digit);
    }
    return rgb;
}

QueriedRow rowFromJson(const json& item) {
    if (!item.is_object()) {
        throw BadField{"a row is not an object"};
    }
    QueriedRow queried;
    ResultRow& row = queried.row;
    const json& cells = field(item, "cells");
    const json& colours = field(item, "colours");
    if (!cells.is_array() || cells.size() != kColumnCount || !colours.is_array() ||
        colours.size() != kColumnCount) {
        throw BadField{"a row has not seven cells and colours"};
    }
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (!cells[c].is_string()) {
            throw BadField{"a cell is not a text"};
        }
        row.cells[c] = cells[c].get<std::string>();
        row.colours[c] = colourFromJson(colours[c]);
    }
    row.carrierCode = stringField(item, "carrierCode");
    const json& history = field(item, "history");
    if (!history.is_array()) {
        throw BadField{"\"history\" is not a list"};
    }
    for (const json& line : history) {
        if (!line.is_string()) {
            throw BadField{"a history line is not a text"};
        }
        row.history.push_back(line.get<std::string>());
    }
    row.networkError = stringField(item, "networkError");
    queried.queriedAt = timeField(item, "queriedAt");
    const json& carried = field(item, "carriedOver");
    if (!carried.is_boolean()) {
        throw BadField{"\"carriedOver\" is not true or false"};
    }
    queried.carriedOver = carried.get<bool>();
    return queried;
}

ResultsRead failure(ResultsReadStatus status, std::string reason) {
    ResultsRead read;
    read.status = status;
    read.reason = std::move(reason);
    return read;
}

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
        fs::rename(file, target, ec);
        return ec ? fs::path() : target;
    }
    return {};
}

std::string fileNameText(const fs::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

std::string resultsToJson(const SavedResults& results) {
    json rows = json::array();
    for (const QueriedRow& queried : results.rows) {
        const ResultRow& row = queried.row;
        json cells = json::array();
        json colours = json::array();
        for (std::size_t c = 0; c < kColumnCount; ++c) {
            cells.push_back(row.cells[c]);
            colours.push_back(colourToJson(row.colours[c]));
        }
        rows.push_back({{"cells", std::move(cells)},
                        {"colours", std::move(colours)},
                        {"carrierCode", row.carrierCode},
                        {"history", row.history},
                        {"networkError", row.networkError},
                        {"queriedAt", toSeconds(queried.queriedAt)},
                        {"carriedOver", queried.carriedOver}});
    }
    const json document = {{"format", kResultsFormatName},
                           {"version", kResultsFormatVersion},
                           {"savedAt", toSeconds(results.savedAt)},
                           {"rows", std::move(rows)}};
    return document.dump(1, ' ', false, json::error_handler_t::replace);
}

ResultsRead resultsFromJson(std::string_view text) {
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        return failure(ResultsReadStatus::Damaged, "not JSON");
    }
    const auto format = document.is_object() ? document.find("format") : document.end();
    if (format == document.end() || !format->is_string() ||
        format->get<std::string>() != kResultsFormatName) {
        return failure(ResultsReadStatus::Foreign, "not a results file of this program");
    }
    const auto version = document.find("version");
    if (version == document.end() || !version->is_number_integer() ||
        version->get<std::int64_t>() < 1) {
        return failure(ResultsReadStatus::Damaged, "no format version");
    }
    if (version->get<std::int64_t>() > kResultsFormatVersion) {
        return failure(ResultsReadStatus::TooNew,
                       "format version " + std::to_string(version->get<std::int64_t>()));
    }
    ResultsRead read;
    try {
        read.results.savedAt = timeField(document, "savedAt");
        const json& rows = field(document, "rows");
        if (!rows.is_array()) {
            throw BadField{"\"rows\" is not a list"};
        }
        read.results.rows.reserve(rows.size());
        for (const json& item : rows) {
            read.results.rows.push_back(rowFromJson(item));
        }
    } catch (const BadField& bad) {
        return failure(ResultsReadStatus::Damaged, bad.what);
    } catch (const std::exception& e) {
        return failure(ResultsReadStatus::Damaged, e.what());
    }
    return read;
}

std::string saveResults(const fs::path& file, const SavedResults& results, FileWriteError* error) {
    std::string text;
    try {
        text = resultsToJson(results);
    } catch (const std::exception& e) {
        if (error != nullptr) {
            *error = FileWriteError{WriteStage::Write, WriteTargetProblem::None, {}, e.what()};
        }
        return e.what();
    }
    return writeFileAtomically(file, text, error);
}

ResultsLoad loadResults(const fs::path& file, WallClock::time_point now) {
    ResultsLoad load;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) {
        return load;
    }
    load.status = ResultsLoadStatus::Unreadable;
    if (ec || status.type() != fs::file_type::regular) {
        load.reason = ec ? ec.message() : "not a regular file";
        return load;
    }
    ResultsRead read;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        load.reason = ec.message();
        return load;
    }
    if (size > kMaxResultsFileSize) {
        read = failure(ResultsReadStatus::Damaged, "too large");
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in.is_open()) {
            load.reason = "cannot open the file";
            return load;
        }
        std::string text;
        try {
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::exception& e) {
            load.reason = e.what();
            return load;
        }
        if (!in.good() && !in.eof()) {
            load.reason = "cannot read the file";
            return load;
        }
        read = resultsFromJson(text);
    }
    if (read.status == ResultsReadStatus::Ok) {
        load.status = ResultsLoadStatus::Ok;
        load.results = std::move(read.results);
        return load;
    }
    load.reason = read.reason;
    load.movedTo = moveAside(file, now);
    load.status =
        load.movedTo.empty() ? ResultsLoadStatus::Unusable : ResultsLoadStatus::MovedAside;
    return load;
}

std::string resultsLoadNote(const ResultsLoad& load) {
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
