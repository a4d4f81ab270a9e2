/*
 * Reads a saved results file as a stream of JSON SAX events, checking its shape as it goes instead
 * of building a document. ResultsSax keeps a stack of places and the field the last key announced,
 * and checks each value event against both before storing it in the row being read. At its closing
 * brace a row must hold all seven required fields. A recorded failure turns it into a row keeping
 * its last good answer, and it then goes into the outcome or to a sink. Any failed check sets a
 * status and reason and returns false, which stops the parse.
 */
#include "results/results_reader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "results/last_good_answer.h"

namespace tarnelo {

namespace {

using nlohmann::json;

// Seconds since 1970 that a time_point of the system clock holds without overflow.
constexpr std::int64_t kMaxSeconds = 9'000'000'000;

// Where the reader is: the containers it is inside, innermost last.
enum class Place { Top, Rows, Row, Cells, Colours, History, Failure };

// Which value the last key announced.
enum class Field {
    // After every value or container start the field is reset to None, so a later value never
    // inherits an earlier key's meaning.
    None,
    Format,
    Version,
    SavedAt,
    Rows,
    Cells,
    Colours,
    CarrierCode,
    History,
    NetworkError,
    QueriedAt,
    CarriedOver,
    Failure,
    FailureReason,
    FailureAt,
    // Under an Unknown key a scalar is accepted and a container is skipped whole.
    Unknown,  // a key this version does not know: its value is passed over
};

// The fields a row must have, one bit each.
enum RowField : unsigned {
    kHasCells = 1u << 0,
    kHasColours = 1u << 1,
    kHasCarrierCode = 1u << 2,
    kHasHistory = 1u << 3,
    kHasNetworkError = 1u << 4,
    kHasQueriedAt = 1u << 5,
    kHasCarriedOver = 1u << 6,
    // (1u << 7) - 1 is 0x7F, all seven bits above; finishRow compares a row's bits against it. The
    // failure object is optional and has no bit.
    kRowComplete = (1u << 7) - 1,
};

// Accepts exactly '#' and six hex digits in either case, and reports through ok whether it did;
// the value returned means nothing when ok is false. Example: "#FF8000" shifts in F, F, 8, 0, 0, 0
// to give 0xFF8000.
std::optional<Rgb> parseColour(const std::string& text, bool& ok) {
    ok = text.size() == 7 && text[0] == '#';
    Rgb rgb = 0;
    // The loop stops at the first character that is not a hex digit.
    for (std::size_t i = 1; ok && i < text.size(); ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        ok = digit >= 0;
        rgb = rgb << 4 | static_cast<Rgb>(digit & 0xF);
    }
    return rgb;
}

class ResultsSax {
public:
    // Without a stream and sink, finished rows collect in the outcome.
    ResultsSax() = default;
    // Rows go to `sink` with the byte range of their text in `in` instead of into the outcome.
    ResultsSax(std::istream& in, const ResultsRowSink& sink) : in_(&in), sink_(&sink) {}

    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    // Each value event funnels into scalar with its kind; only the argument that kind needs is
    // meaningful.
    bool null() { return scalar(Kind::Null, nullptr, 0, false); }
    bool boolean(bool value) { return scalar(Kind::Bool, nullptr, 0, value); }
    bool number_integer(number_integer_t value) {
        return scalar(Kind::Integer, nullptr, value, false);
    }
    bool number_unsigned(number_unsigned_t value) {
        // Anything beyond the times a file holds is out of range all the same.
        const auto clamped = static_cast<std::int64_t>(
            std::min<number_unsigned_t>(value, static_cast<number_unsigned_t>(INT64_MAX)));
        return scalar(Kind::Integer, nullptr, clamped, false);
    }
    bool number_float(number_float_t, const string_t&) {
        // The value of a float is dropped: no field takes a float, so only its kind matters.
        return scalar(Kind::Float, nullptr, 0, false);
    }
    bool string(string_t& value) { return scalar(Kind::String, &value, 0, false); }
    // Binary values are treated like floats, so they are accepted only where a value is passed
    // over.
    bool binary(binary_t&) { return scalar(Kind::Float, nullptr, 0, false); }

    bool start_object(std::size_t) {
        // While skipping, only the nesting depth is counted.
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return true;
        }
        // The first object opened becomes the top level.
        if (places_.empty()) {
            places_.push_back(Place::Top);
            return true;
        }
        // Reads the announced field and resets it in one step.
        const Field field = std::exchange(field_, Field::None);
        switch (places_.back()) {
            case Place::Rows:
                row_ = RowBeingRead{};
                if (in_ != nullptr) {
                    row_.begin = static_cast<std::streamoff>(in_->tellg()) - 1;  // its '{'
                }
                places_.push_back(Place::Row);
                return true;
            case Place::Row:
                // An object inside a row is accepted only under "failure"; it is emplaced here so
                // the scalar handlers can fill it in.
                if (field == Field::Failure) {
                    row_.failure.emplace();
                    places_.push_back(Place::Failure);
                    return true;
                }
                break;
            default:
                break;
        }
        // Any other object is skipped under an unknown key, marks the file foreign under "format",
        // and is damage anywhere else.
        return container(field, "an object where it does not belong");
    }

    bool start_array(std::size_t) {
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return true;
        }
        if (places_.empty()) {
            // A top-level list cannot be a results file.
            return fail(ResultsReadStatus::Foreign, "not a results file of this program");
        }
        const Field field = std::exchange(field_, Field::None);
        // The rows list is accepted only directly in the top object; rowsSeen_ lets finishTop
        // insist on it.
        if (places_.back() == Place::Top && field == Field::Rows) {
            rowsSeen_ = true;
            places_.push_back(Place::Rows);
            return true;
        }
        if (places_.back() == Place::Row) {
            switch (field) {
                case Field::Cells:
                    row_.present |= kHasCells;
                    // Counts restart and history is cleared, so a key repeated in the same row
                    // starts over instead of appending.
                    row_.cellCount = 0;
                    places_.push_back(Place::Cells);
                    return true;
                case Field::Colours:
                    row_.present |= kHasColours;
                    row_.colourCount = 0;
                    places_.push_back(Place::Colours);
                    return true;
                case Field::History:
                    row_.present |= kHasHistory;
                    row_.queried.row.history.clear();
                    places_.push_back(Place::History);
                    return true;
                default:
                    break;
            }
        }
        return container(field, "a list where it does not belong");
    }

    bool key(string_t& name) {
        if (skipDepth_ > 0) {
            return true;
        }
        switch (places_.back()) {
            case Place::Top:
                // The first key must be "format", and formatSeen_ is set only once its value has
                // passed topValue, so "format" has to be the first key of the file.
                if (!formatSeen_ && name != "format") {
                    // Our files name their format first: anything else is not one of ours.
                    return fail(ResultsReadStatus::Foreign, "not a results file of this program");
                }
                field_ = name == "format"    ? Field::Format
                         : name == "version" ? Field::Version
                         : name == "savedAt" ? Field::SavedAt
                         : name == "rows"    ? Field::Rows
                                             : Field::Unknown;
                return true;
            case Place::Row:
                field_ = name == "cells"          ? Field::Cells
                         : name == "colours"      ? Field::Colours
                         : name == "carrierCode"  ? Field::CarrierCode
                         : name == "history"      ? Field::History
                         : name == "networkError" ? Field::NetworkError
                         : name == "queriedAt"    ? Field::QueriedAt
                         : name == "carriedOver"  ? Field::CarriedOver
                         : name == "failure"      ? Field::Failure
                                                  : Field::Unknown;
                return true;
            case Place::Failure:
                field_ = name == "networkError" ? Field::FailureReason
                         : name == "at"         ? Field::FailureAt
                                                : Field::Unknown;
                return true;
            default:
                // Keys can only come inside objects, and the only objects entered are Top, Row and
                // Failure.
                return fail(ResultsReadStatus::Damaged, "a key outside an object");
        }
    }

    bool end_object() {
        // skipDepth_ starts at 1 on the skipped container itself, so its own end brings it back to
        // 0. Example: {"x":{}} under an unknown key goes 1, 2, 1, 0.
        if (skipDepth_ > 0) {
            --skipDepth_;
            return true;
        }
        const Place place = places_.back();
        places_.pop_back();
        switch (place) {
            case Place::Top:
                return finishTop();
            case Place::Row:
                return finishRow();
            case Place::Failure:
                // Both values are required, because finishRow dereferences them without a check.
                if (!row_.failure->reason || !row_.failure->at) {
                    return fail(ResultsReadStatus::Damaged, "a failure without its reason or time");
                }
                return true;
            default:
                return fail(ResultsReadStatus::Damaged, "an object ends where none began");
        }
    }

    bool end_array() {
        if (skipDepth_ > 0) {
            --skipDepth_;
            return true;
        }
        const Place place = places_.back();
        places_.pop_back();
        // Extra entries are already refused in scalar; this catches lists that stop short.
        if ((place == Place::Cells && row_.cellCount != kColumnCount) ||
            (place == Place::Colours && row_.colourCount != kColumnCount)) {
            return fail(ResultsReadStatus::Damaged, "a row has not seven cells and colours");
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        // A reason already set by a failed check is kept rather than replaced by "not JSON".
        if (read_.status == ResultsReadStatus::Ok) {
            return fail(ResultsReadStatus::Damaged, "not JSON");
        }
        return false;
    }

    ResultsRead take() {
        // Input that ends before the top object closes, such as an empty or cut-off text, is
        // damage even when no event failed.
        if (read_.status == ResultsReadStatus::Ok && !finished_) {
            fail(ResultsReadStatus::Damaged, "not JSON");
        }
        if (read_.status != ResultsReadStatus::Ok) {
            // Partial results are dropped on failure; rows already handed to a sink are not taken
            // back.
            read_.results = {};
        }
        return std::move(read_);
    }

private:
    enum class Kind { Null, Bool, Integer, Float, String };

    // The row being filled: present holds the RowField bits seen so far, the counts track the next
    // cell and colour slots, and begin is the row's start offset in the stream.
    struct RowBeingRead {
        QueriedRow queried;
        unsigned present = 0;
        std::size_t cellCount = 0;
        std::size_t colourCount = 0;
        struct Failure {
            std::optional<std::string> reason;
            std::optional<WallClock::time_point> at;
        };
        std::optional<Failure> failure;
        std::streamoff begin = 0;
    };

    bool fail(ResultsReadStatus status, std::string reason) {
        // Always returns false, so callers can return it directly or write `check || fail(...)` to
        // stop the parse.
        read_.status = status;
        read_.reason = std::move(reason);
        return false;
    }

    // An object or a list: passed over under an unknown key, wrong anywhere else.
    bool container(Field field, const char* what) {
        if (field == Field::Unknown) {
            // Starts a skip; the events inside the container are then only counted.
            skipDepth_ = 1;
            return true;
        }
        if (field == Field::Format) {
            // A container as the format value means the file is not ours.
            return fail(ResultsReadStatus::Foreign, "not a results file of this program");
        }
        return fail(ResultsReadStatus::Damaged, what);
    }

    static std::optional<WallClock::time_point> asTime(Kind kind, std::int64_t value) {
        // Only integers from 0 to kMaxSeconds count as times, so floats, negatives and
        // out-of-range values all give nullopt.
        if (kind != Kind::Integer || value < 0 || value > kMaxSeconds) {
            return std::nullopt;
        }
        return WallClock::time_point(std::chrono::seconds(value));
    }

    // text is non-null only for strings, and every branch checks kind before dereferencing it.
    bool scalar(Kind kind, string_t* text, std::int64_t integer, bool flag) {
        if (skipDepth_ > 0) {
            return true;
        }
        if (places_.empty()) {
            return fail(ResultsReadStatus::Foreign, "not a results file of this program");
        }
        const Field field = std::exchange(field_, Field::None);
        switch (places_.back()) {
            case Place::Top:
                return topValue(field, kind, text, integer);
            case Place::Rows:
                // A scalar directly in the rows list.
                return fail(ResultsReadStatus::Damaged, "a row is not an object");
            case Place::Row:
                return rowValue(field, kind, text, integer, flag);
            case Place::Cells:
                // The count check stops an eighth cell before it writes past the array.
                if (kind != Kind::String || row_.cellCount >= kColumnCount) {
                    return fail(ResultsReadStatus::Damaged, "a row has not seven text cells");
                }
                row_.queried.row.cells[row_.cellCount++] = std::move(*text);
                return true;
            case Place::Colours: {
                // null stands for no colour; a string must parse as #RRGGBB.
                bool ok = kind == Kind::Null;
                std::optional<Rgb> colour;
                if (kind == Kind::String) {
                    colour = parseColour(*text, ok);
                }
                if (!ok || row_.colourCount >= kColumnCount) {
                    return fail(ResultsReadStatus::Damaged, "a colour is not #RRGGBB");
                }
                row_.queried.row.colours[row_.colourCount++] = colour;
                return true;
            }
            case Place::History:
                if (kind != Kind::String) {
                    return fail(ResultsReadStatus::Damaged, "a history line is not a text");
                }
                row_.queried.row.history.push_back(std::move(*text));
                return true;
            case Place::Failure:
                // Inside a failure the reason must be a string and the time a valid time; values
                // under unknown keys are passed over.
                if (field == Field::FailureReason && kind == Kind::String) {
                    row_.failure->reason = std::move(*text);
                    return true;
                }
                if (field == Field::FailureAt) {
                    row_.failure->at = asTime(kind, integer);
                    return row_.failure->at ||
                           fail(ResultsReadStatus::Damaged, "a failure time is not a time");
                }
                return field == Field::Unknown ||
                       fail(ResultsReadStatus::Damaged, "a failure's reason is not a text");
        }
        return false;
    }

    bool topValue(Field field, Kind kind, string_t* text, std::int64_t integer) {
        switch (field) {
            case Field::Format:
                // The short-circuit dereferences text only once the value is known to be a string.
                if (kind != Kind::String || *text != kResultsFormatName) {
                    return fail(ResultsReadStatus::Foreign, "not a results file of this program");
                }
                formatSeen_ = true;
                return true;
            case Field::Version:
                // Versions start at 1, because version_ 0 means none was seen. A newer version is
                // stored first and then reported as TooNew, with its number in the reason.
                if (kind != Kind::Integer || integer < 1) {
                    return fail(ResultsReadStatus::Damaged, "no format version");
                }
                version_ = integer;
                if (version_ > kResultsFormatVersion) {
                    return fail(ResultsReadStatus::TooNew,
                                "format version " + std::to_string(version_));
                }
                return true;
            case Field::SavedAt:
                savedAt_ = asTime(kind, integer);
                return savedAt_ || fail(ResultsReadStatus::Damaged, "\"savedAt\" is not a time");
            case Field::Rows:
                // A scalar under "rows"; a list there arrives through start_array instead.
                return fail(ResultsReadStatus::Damaged, "\"rows\" is not a list");
            default:
                return true;  // an unknown key's value
        }
    }

    bool rowValue(Field field, Kind kind, string_t* text, std::int64_t integer, bool flag) {
        ResultRow& row = row_.queried.row;
        switch (field) {
            case Field::CarrierCode:
            case Field::NetworkError:
                if (kind != Kind::String) {
                    return fail(ResultsReadStatus::Damaged, "a row's code or error is not a text");
                }
                (field == Field::CarrierCode ? row.carrierCode : row.networkError) =
                    std::move(*text);
                row_.present |= field == Field::CarrierCode ? kHasCarrierCode : kHasNetworkError;
                return true;
            case Field::QueriedAt: {
                const auto at = asTime(kind, integer);
                if (!at) {
                    return fail(ResultsReadStatus::Damaged, "\"queriedAt\" is not a time");
                }
                row_.queried.queriedAt = *at;
                row_.present |= kHasQueriedAt;
                return true;
            }
            case Field::CarriedOver:
                if (kind != Kind::Bool) {
                    return fail(ResultsReadStatus::Damaged, "\"carriedOver\" is not true or false");
                }
                row_.queried.carriedOver = flag;
                row_.present |= kHasCarriedOver;
                return true;
            // A known row key holding a scalar where a list belongs falls to the default and
            // fails.
            case Field::Unknown:
                return true;
            default:
                return fail(ResultsReadStatus::Damaged, "a row field is of the wrong kind");
        }
    }

    bool finishRow() {
        if ((row_.present & kRowComplete) != kRowComplete) {
            return fail(ResultsReadStatus::Damaged, "a row lacks a field");
        }
        QueriedRow queried = std::move(row_.queried);
        if (row_.failure) {
            // The row is the last good answer; the failure that came after it is apart.
            auto good = std::make_shared<LastGoodAnswer>();
            good->row = std::move(queried.row);
            good->answeredAt = queried.queriedAt;
            // Copied out first: good is moved in the same call, and the order in which arguments
            // are evaluated is unspecified.
            const std::string seq = good->row.cells[kColumnSeq];
            const std::string number = good->row.cells[kColumnNumber];
            queried.row = rowKeepingAnswer(seq, number, *row_.failure->reason, std::move(good));
            queried.queriedAt = *row_.failure->at;
        }
        if (sink_ != nullptr) {
            (*sink_)(std::move(queried), row_.begin, static_cast<std::streamoff>(in_->tellg()));
            return true;
        }
        read_.results.rows.push_back(std::move(queried));
        return true;
    }

    bool finishTop() {
        // Marks that the top object closed, so take does not call the text cut off.
        finished_ = true;
        if (!formatSeen_) {
            return fail(ResultsReadStatus::Foreign, "not a results file of this program");
        }
        if (version_ == 0) {
            return fail(ResultsReadStatus::Damaged, "no format version");
        }
        if (!savedAt_) {
            return fail(ResultsReadStatus::Damaged, "missing \"savedAt\"");
        }
        if (!rowsSeen_) {
            return fail(ResultsReadStatus::Damaged, "missing \"rows\"");
        }
        read_.results.savedAt = *savedAt_;
        return true;
    }

    std::istream* in_ = nullptr;
    const ResultsRowSink* sink_ = nullptr;
    std::vector<Place> places_;
    Field field_ = Field::None;
    // The nesting depth inside a skipped container; 0 when nothing is being skipped.
    int skipDepth_ = 0;
    bool formatSeen_ = false;
    bool rowsSeen_ = false;
    bool finished_ = false;
    std::int64_t version_ = 0;
    std::optional<WallClock::time_point> savedAt_;
    RowBeingRead row_;
    ResultsRead read_;
};

}  // namespace

// The whole text is parsed at once, and rows collect in the outcome.
ResultsRead readResultsText(std::string_view text) {
    ResultsSax sax;
    json::sax_parse(text.begin(), text.end(), &sax);
    return sax.take();
}

ResultsRead readResultsStream(std::istream& in) {
    ResultsSax sax;
    json::sax_parse(in, &sax);
    return sax.take();
}

// The sink's offsets come from tellg on in, so the parser must read from that same stream.
ResultsRead readResultsRows(std::istream& in, const ResultsRowSink& sink) {
    ResultsSax sax(in, sink);
    json::sax_parse(in, &sax);
    return sax.take();
}

}  // namespace tarnelo
