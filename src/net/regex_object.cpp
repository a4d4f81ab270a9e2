#include "net/regex_object.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "net/text.h"
#include "net/text_between.h"

namespace tarnelo {
namespace {

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct JitStackDeleter {
    void operator()(pcre2_jit_stack* stack) const { pcre2_jit_stack_free(stack); }
};

using CodePtr = std::unique_ptr<pcre2_code, CodeDeleter>;
using SharedCode = std::shared_ptr<const pcre2_code>;

// The meaning the tracking patterns are written for: ^ and $ per line only when asked,
// $ otherwise only at the very end, '.' never crossing CR or LF, \uhhhh escapes, and a
// reference to a group that took no part matching nothing.
CodePtr compilePattern(const std::string& pattern, bool matchCase, bool multiLine) {
    std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(
        pcre2_compile_context_create(nullptr));
    if (!context) {
        return nullptr;
    }
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
    std::uint32_t options =
        PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY;
    if (!matchCase) {
        options |= PCRE2_CASELESS;
    }
    if (multiLine) {
        options |= PCRE2_MULTILINE;
    }
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    CodePtr code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                               options, &errorCode, &errorOffset, context.get()));
    if (code) {
        // Without JIT support the interpreter runs the same pattern.
        pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
    }
    return code;
}

// Compiled patterns are read-only while matching, so threads share them. A batch run
// searches the same few patterns thousands of times; compiling and JIT-compiling each
// time would cost more than the matching itself.
SharedCode cachedPattern(const std::string& pattern, bool matchCase, bool multiLine) {
    using Key = std::tuple<std::string, bool, bool>;
    static std::mutex mutex;
    static std::map<Key, SharedCode> cache;
    constexpr std::size_t kMaxCachedPatterns = 64;

    Key key{pattern, matchCase, multiLine};
    {
        const std::lock_guard lock(mutex);
        if (const auto it = cache.find(key); it != cache.end()) {
            return it->second;
        }
    }
    SharedCode code(compilePattern(pattern, matchCase, multiLine).release(), CodeDeleter{});
    if (!code) {
        return code;
    }
    const std::lock_guard lock(mutex);
    if (cache.size() >= kMaxCachedPatterns) {
        cache.clear();
    }
    cache.emplace(std::move(key), code);
    return code;
}

using JitStackPtr = std::unique_ptr<pcre2_jit_stack, JitStackDeleter>;

// Lazy groups over long pages need more than PCRE2's default 32 KiB JIT stack. Stacks are
// lent from a shared pool for the length of one search and handed back after, so a thread
// owns nothing that must be freed when it ends. (A thread_local holding the stack would
// need a destructor at thread exit, and mingw-w64's emulated TLS frees a thread_local's
// storage before running its destructor.)
class JitStackPool {
public:
    JitStackPtr take() {
        {
            const std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                JitStackPtr stack = std::move(idle_.back());
                idle_.pop_back();
                return stack;
            }
        }
        return JitStackPtr(pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr));
    }

    void giveBack(JitStackPtr stack) {
        if (!stack) {
            return;
        }
        const std::lock_guard lock(mutex_);
        // More idle stacks than this means a burst of threads has ended; let the rest go.
        constexpr std::size_t kMaxIdle = 32;
        if (idle_.size() < kMaxIdle) {
            idle_.push_back(std::move(stack));
        }
    }

private:
    std::mutex mutex_;
    std::vector<JitStackPtr> idle_;
};

JitStackPool& jitStackPool() {
    // Never destroyed: a search on a detached thread may still hand a stack back at exit.
    static auto* pool = new JitStackPool;
    return *pool;
}

// Offset of the character after the one at pos; a CR LF pair counts as one step so that
// an empty match is never reported between its two bytes.
std::size_t nextCharacter(std::string_view subject, std::size_t pos) {
    if (subject[pos] == '\r' && pos + 1 < subject.size() && subject[pos + 1] == '\n') {
        return pos + 2;
    }
    ++pos;
    while (pos < subject.size() && (static_cast<unsigned char>(subject[pos]) & 0xC0) == 0x80) {
        ++pos;
    }
    return pos;
}

}  // namespace

struct RegexObject::State {
    std::string pattern;
    std::string subject;
    SharedCode code;
    int groupCount = 0;
    // Per match: start and end of the whole match, then of each group (PCRE2_UNSET when
    // the group took no part).
    std::vector<std::size_t> offsets;
    int matchCount = 0;

    std::size_t slotsPerMatch() const { return 2 * static_cast<std::size_t>(groupCount + 1); }

    std::string_view slice(int matchIndex, int groupIndex) const {
        if (matchIndex < 1 || matchIndex > matchCount || groupIndex < 0 ||
            groupIndex > groupCount) {
            return {};
        }
        const std::size_t at = static_cast<std::size_t>(matchIndex - 1) * slotsPerMatch() +
                               2 * static_cast<std::size_t>(groupIndex);
        const std::size_t begin = offsets[at];
        const std::size_t end = offsets[at + 1];
        if (begin == PCRE2_UNSET || end == PCRE2_UNSET || end < begin) {
            return {};
        }
        return std::string_view(subject).substr(begin, end - begin);
    }

    // Collects the matches; false when matching broke off (a resource limit), in which case
    // no match is kept, so that callers never take a partial list for the whole page.
    bool collectMatches(bool globalSearch);
};

namespace {

// Runs one compiled pattern over stretches of a subject, collecting match offsets.
class MatchRun {
public:
    enum class Outcome { Continue, Stop, Failed };

    explicit MatchRun(const pcre2_code* code)
        : code_(code),
          data_(pcre2_match_data_create_from_pattern(code, nullptr)),
          context_(pcre2_match_context_create(nullptr)),
          jitStack_(jitStackPool().take()) {
        if (context_ && jitStack_) {
            pcre2_jit_stack_assign(context_.get(), nullptr, jitStack_.get());
        }
    }
    ~MatchRun() { jitStackPool().giveBack(std::move(jitStack_)); }
    MatchRun(const MatchRun&) = delete;
    MatchRun& operator=(const MatchRun&) = delete;

    bool ready() const { return data_ && context_; }

    // Matches within subject[begin, end), which must be valid UTF-8. For ^ and $ its edges
    // are the start and end of the text only when they really are (\A and \z do see them).
    // Offsets are appended relative to the whole subject.
    Outcome matchStretch(std::string_view subject, std::size_t begin, std::size_t end,
                         bool globalSearch, std::vector<std::size_t>& offsets, int& count) {
        const std::string_view stretch = subject.substr(begin, end - begin);
        const auto* text = reinterpret_cast<PCRE2_SPTR>(stretch.data());
        // The stretch was checked once by the caller; checking it again on every call would
        // make a global search over a long page quadratic.
        std::uint32_t baseOptions = PCRE2_NO_UTF_CHECK;
        if (begin > 0) {
            baseOptions |= PCRE2_NOTBOL;
        }
        if (end < subject.size()) {
            baseOptions |= PCRE2_NOTEOL;
        }
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data_.get());
        const std::uint32_t slots = 2 * pcre2_get_ovector_count(data_.get());
        std::size_t start = 0;
        std::uint32_t retryOptions = 0;  // set after an empty match
        for (;;) {
            const std::uint32_t options = baseOptions | retryOptions;
            int rc = pcre2_match(code_, text, stretch.size(), start, options, data_.get(),
                                 context_.get());
            if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
                rc = pcre2_match(code_, text, stretch.size(), start, options | PCRE2_NO_JIT,
                                 data_.get(), context_.get());
            }
            if (rc == PCRE2_ERROR_NOMATCH) {
                if (retryOptions == 0 || start >= stretch.size()) {
                    return Outcome::Continue;
                }
                // No non-empty match where the empty one was: move on by one character.
                start = nextCharacter(stretch, start);
                retryOptions = 0;
                continue;
            }
            if (rc < 0) {
                return Outcome::Failed;
            }
            for (std::uint32_t i = 0; i < slots; ++i) {
                offsets.push_back(vector[i] == PCRE2_UNSET ? PCRE2_UNSET : begin + vector[i]);
            }
            ++count;
            if (!globalSearch) {
                return Outcome::Stop;
            }
            start = vector[1];
            retryOptions = vector[0] == vector[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        }
    }

private:
    const pcre2_code* code_;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data_;
    std::unique_ptr<pcre2_match_context, MatchContextDeleter> context_;
    JitStackPtr jitStack_;
};

}  // namespace

// A subject that is not valid UTF-8 is matched stretch by stretch between its stray bytes,
// which thus never match and are never part of a match (PCRE2_MATCH_INVALID_UTF means the
// same, but PCRE2 10.42 re-scans the whole subject on every call in that mode, and its JIT
// code for it misses multi-byte characters in \S, \D and \W).
bool RegexObject::State::collectMatches(bool globalSearch) {
    MatchRun run(code.get());
    if (!run.ready()) {
        return false;
    }
    const std::string_view text = subject;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = begin + validUtf8Length(text.substr(begin));
        if (end > begin || text.empty()) {
            const auto outcome =
                run.matchStretch(text, begin, end, globalSearch, offsets, matchCount);
            if (outcome == MatchRun::Outcome::Failed) {
                offsets.clear();
                matchCount = 0;
                return false;
            }
            if (outcome == MatchRun::Outcome::Stop) {
                return true;
            }
        }
        if (end >= text.size()) {
            return true;
        }
        begin = end + 1;  // past the stray byte
    }
}

RegexObject::RegexObject() = default;
RegexObject::~RegexObject() = default;
RegexObject::RegexObject(const RegexObject& other) = default;
RegexObject& RegexObject::operator=(const RegexObject& other) = default;
RegexObject::RegexObject(RegexObject&&) noexcept = default;
RegexObject& RegexObject::operator=(RegexObject&&) noexcept = default;

bool RegexObject::search(std::string_view pattern, std::string_view text, bool matchCase,
                         bool multiLine, bool globalSearch, bool quoteMarker) {
    auto state = std::make_shared<State>();
    state->pattern = quoteMarker ? expandQuoteMarker(pattern) : std::string(pattern);
    state->subject.assign(text);
    state->code = cachedPattern(state->pattern, matchCase, multiLine);
    if (!state->code) {
        state_ = std::move(state);
        return false;
    }
    std::uint32_t captures = 0;
    pcre2_pattern_info(state->code.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
    state->groupCount = static_cast<int>(captures);
    const bool ok = state->collectMatches(globalSearch);
    state_ = std::move(state);
    return ok;
}

std::string RegexObject::getPattern() const {
    return state_ ? state_->pattern : std::string();
}

int RegexObject::matchCount() const {
    return state_ ? state_->matchCount : 0;
}

std::string RegexObject::matchText(int matchIndex) const {
    return state_ ? std::string(state_->slice(matchIndex, 0)) : std::string();
}

std::string RegexObject::subMatchText(int matchIndex, int groupIndex) const {
    if (!state_ || groupIndex < 1) {
        return {};
    }
    return std::string(state_->slice(matchIndex, groupIndex));
}

int RegexObject::subMatchCount() const {
    return state_ && state_->matchCount > 0 ? state_->groupCount : 0;
}

std::string RegexObject::replaceMatches(std::string_view replacement) const {
    if (!state_) {
        return {};
    }
    const State& s = *state_;
    std::string out;
    out.reserve(s.subject.size());
    std::size_t copied = 0;
    for (int m = 1; m <= s.matchCount; ++m) {
        const std::size_t at = static_cast<std::size_t>(m - 1) * s.slotsPerMatch();
        const std::size_t begin = s.offsets[at];
        const std::size_t end = s.offsets[at + 1];
        if (begin < copied || end < begin) {
            continue;
        }
        out.append(s.subject, copied, begin - copied);
        for (std::size_t i = 0; i < replacement.size(); ++i) {
            const char c = replacement[i];
            const char next = i + 1 < replacement.size() ? replacement[i + 1] : '\0';
            if (c != '$') {
                out.push_back(c);
            } else if (next == '$') {
                out.push_back('$');
                ++i;
            } else if (next == '&') {
                out.append(s.slice(m, 0));
                ++i;
            } else if (next >= '0' && next <= '9') {
                // $nn names a group only when the pattern has that many; then $n with the
                // second digit as text; otherwise the dollar stays as written.
                const int one = next - '0';
                const char after = i + 2 < replacement.size() ? replacement[i + 2] : '\0';
                const int two = after >= '0' && after <= '9' ? one * 10 + (after - '0') : -1;
                if (two >= 1 && two <= s.groupCount) {
                    out.append(s.slice(m, two));
                    i += 2;
                } else if (one >= 1 && one <= s.groupCount) {
                    out.append(s.slice(m, one));
                    ++i;
                } else {
                    out.push_back('$');
                }
            } else {
                out.push_back('$');
            }
        }
        copied = end;
    }
    out.append(s.subject, copied, std::string::npos);
    return out;
}

}  // namespace tarnelo
