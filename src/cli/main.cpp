// tarnelo-cli: the batch query without a window. Reads waybill numbers, queries each one
// and writes one result row per number as a table, TSV or JSON Lines.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/hook_environment.h"
#include "cli/hook_runner.h"
#include "cli/input_bytes.h"
#include "cli/progress_display.h"
#include "cli/row_export.h"
#include "cli/row_output.h"
#include "cli/run_state.h"
#include "cli/stop_signal.h"
#include "cli/watch_plan.h"
#include "engine/auto_run_skip.h"
#include "engine/batch_run.h"
#include "engine/service_config.h"
#include "engine/stale_rule.h"
#include "engine/waybill_line.h"
#include "net/list_text.h"
#include "results/batch_counts.h"
#include "results/built_with.h"
#include "results/durable_write.h"
#include "results/history_export.h"
#include "results/row_changes.h"
#include "results/row_texts.h"
#include "results/run_rows.h"
#include "results/xls_export.h"
#include "results/xlsx_workbook.h"

namespace tarnelo::cli {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitIoError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStopped = 130;  // as a shell reports a program ended by Ctrl+C
// The reader of standard output went away: what a shell reports for a program ended by
// SIGPIPE, as POSIX tools end in `... | head -1`.
constexpr int kExitOutputClosed = 141;
// More than a row of the state file takes (about 1 KB with ten events).
constexpr std::size_t kStateBytesPerRow = 2048;

int usageError(const std::string& reason) {
    std::fprintf(stderr, "tarnelo-cli: %s\n%s", reason.c_str(), kUsage);
    return kExitUsage;
}

// The whole input; nullopt (with `error` set) when it cannot be read.
std::optional<std::string> readInput(const std::string& file, std::string& error) {
    std::string text;
    if (file.empty() || file == "-") {
        // Started from a console with no file (a double-click on Windows): say what it waits for.
        if (isTerminal(stdin)) {
            writeText(stderr, std::string("tarnelo-cli: type or paste waybill numbers, one per "
                                          "line, then press ") +
                                  endOfInputKeys() + " (Ctrl+C cancels)\n");
        }
        // fread, not std::cin: a failed read (standard input a folder, say) must show as
        // an error, never as an empty list.
        if (const std::string reason = readStreamBytes(stdin, text); !reason.empty()) {
            error = "cannot read standard input: " + reason;
            return std::nullopt;
        }
    } else {
        std::error_code ec;
        if (std::filesystem::is_directory(pathFromUtf8(file), ec)) {
            error = "cannot read " + file + ": it is a directory";
            return std::nullopt;
        }
        // A failed read (EIO, say) ends in an error, not in the part read so far.
        if (const std::string reason = readFileBytes(pathFromUtf8(file), text); !reason.empty()) {
            error = "cannot read " + file + ": " + reason;
            return std::nullopt;
        }
    }
    // Decoded as the window reads its list: GBK/GB18030, UTF-8, UTF-16 with BOM.
    ListText decoded = decodeListText(text);
    const char* const source = file.empty() || file == "-" ? "standard input" : file.c_str();
    if (!decoded.faithful) {
        std::fprintf(stderr,
                     "tarnelo-cli: warning: %s holds bytes that form no text (NUL or invalid); "
                     "they were dropped or replaced\n",
                     source);
    }
    if (decoded.guessed) {
        std::fprintf(stderr,
                     "tarnelo-cli: warning: %s reads both as GB18030 and as UTF-8; read as %s, "
                     "whose characters are likelier in a list\n",
                     source, listEncodingName(decoded.encoding));
    }
    return std::move(decoded.text);
}

// Writes rows as they come (JSON Lines, TSV) or keeps them for the table and the export.
// With previous results (--state) each row is marked changed or not, a failed row keeps
// the number's last good answer, and with `onlyChanged` only the changed rows are printed
// (all of them are kept). Rows are kept only when `keepRows` says something needs them
// after the run (table, export); for the state file (`keepState`) each row goes into the
// file's text as it comes, so a long run keeps no second copy of its rows. The rows of the
// run, and what a stopped run carries over, follow the window's rule (RunRows).
// `labelled` (some line of the list has a label) adds the 标签 column to the table and TSV.
class CliSink : public BatchSink {
public:
    CliSink(OutputFormat format, ProgressDisplay* progress, const ChangeMarker* changes,
            bool onlyChanged, bool keepRows, std::vector<std::string> numbers,
            EarlierRowLookup previous, bool keepState, bool labelled, int staleDays)
        : format_(format),
          progress_(progress),
          changes_(changes),
          onlyChanged_(onlyChanged),
          keepRows_(keepRows || format == OutputFormat::Table),
          keepState_(keepState),
          labelled_(labelled),
          staleDays_(staleDays) {
        if (keepState_) {
            // Address space only: pages are taken as rows are written.
            stateText_.reserve(numbers.size() * kStateBytesPerRow);
        }
        numbers_ = std::move(numbers);
        previous_ = std::move(previous);
    }

    // A watch run after the first: `carried` (one entry per number) holds the rows not
    // asked again, put back in their places around the answers; the TSV header is left
    // out, and so is a table without rows.
    void carryOver(std::vector<std::optional<QueriedRow>> carried, std::size_t skipped) {
        carried_ = std::move(carried);
        skipped_ = skipped;
        header_ = false;
    }
    // Starts `hooks` for every changed row.
    void setHooks(HookRunner* hooks) { hooks_ = hooks; }

    void runStarted(int numberCount) override {
        runRows_.start(std::move(numbers_), carried_, previous_);
        if (progress_ != nullptr) {
            progress_->setTotal(numberCount);
        }
        if (format_ == OutputFormat::Tsv && header_) {
            write(tsvHeaderLine(labelled_) + "\n");
        }
    }

    void numberStarted(int, const std::string& number) override {
        if (progress_ != nullptr) {
            progress_->numberStarted(number);
        }
    }

    void rowFinished(const ResultRow& answer) override {
        const auto now = WallClock::now();
        std::vector<ResultRow> added = runRows_.answered(answer, now);
        for (std::size_t i = 0; i + 1 < added.size(); ++i) {
            takeCarried(std::move(added[i]));
        }
        take(std::move(added.back()), now, false);
        if (progress_ != nullptr) {
            progress_->rowDone();
        }
    }

    void runFinished(int numberCount) override {
        for (ResultRow& row : runRows_.rest()) {
            takeCarried(std::move(row));
        }
        end(finishedSummary(numberCount, networkErrors_) + skippedStatusText(skipped_));
    }

    void runStopped(int finished, int numberCount) override {
        stopped_ = true;
        end(stoppedSummary(finished, numberCount));
    }

    void carrierListFailed() override {
        const auto say = [] { writeText(stderr, std::string(kCarrierListFailedText) + "\n"); };
        if (progress_ != nullptr) {
            progress_->withLineCleared(say);
        } else {
            say();
        }
    }

    const std::vector<ResultRow>& rows() const { return rows_; }
    // What the state file keeps: this run's rows and, after a stop, the earlier rows of
    // the numbers it did not reach.
    ResultsText state(const EarlierRowLookup& previous) {
        if (stopped_) {
            for (const QueriedRow& row : runRows_.notReached(previous, rowCount_ + 1)) {
                stateText_.add(row);
            }
        }
        return std::move(stateText_);
    }
    bool stopped() const { return stopped_; }
    // The error number of the first failed write to standard output; 0 when none failed.
    int outputFailure() const { return outputFailure_; }

private:
    // A row put back from the previous results: it keeps the time it was answered.
    void takeCarried(ResultRow row) {
        const std::size_t position = rowCount_;
        const WallClock::time_point answeredAt = position < carried_.size() && carried_[position]
                                                     ? carried_[position]->queriedAt
                                                     : WallClock::now();
        take(std::move(row), answeredAt, true);
    }

    void take(ResultRow row, WallClock::time_point answeredAt, bool carried) {
        ++rowCount_;
        if (!row.networkError.empty()) {
            ++networkErrors_;
        }
        const bool stale = isStale(row, WallClock::now(), staleDays_);
        counts_.add(row, stale);
        std::optional<bool> changed;
        if (changes_ != nullptr) {
            changed = changes_->changed(row);
            changedFlags_.push_back(*changed);
            if (*changed) {
                changedRows_.push_back(row);  // for the digest
                if (hooks_ != nullptr) {
                    hooks_->start(row.cells[kColumnNumber], changeHookEnvironment(row, stale));
                }
            }
        }
        const bool shown = !onlyChanged_ || changed.value_or(false);
        if (shown && format_ == OutputFormat::Json) {
            write(jsonLine(row, stale, changed) + "\n");
        } else if (shown && format_ == OutputFormat::Tsv) {
            write(tsvLine(row, labelled_) + "\n");
        }
        if (keepState_) {
            stateText_.add(QueriedRow{row, answeredAt, carried});
        }
        if (keepRows_) {
            rows_.push_back(std::move(row));
        }
    }

    // The table comes out whole at the end (of the rows there are); the summary goes to
    // standard error, apart from the rows.
    void end(const std::string& summary) {
        if (progress_ != nullptr) {
            progress_->finish();
        }
        if (hooks_ != nullptr) {
            hooks_->waitAll();  // what they report comes before the closing lines
        }
        const std::vector<ResultRow>& all = rows_;
        if (format_ == OutputFormat::Table) {
            std::vector<ResultRow> shown;
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (!onlyChanged_ || changedFlags_[i]) {
                    shown.push_back(all[i]);
                }
            }
            if (header_ || !shown.empty()) {
                write(tableText(shown, labelled_));
            }
        }
        if (changes_ != nullptr) {
            const std::vector<bool> allChanged(changedRows_.size(), true);
            if (const std::string digest = changeDigestText(changedRows_, allChanged);
                !digest.empty()) {
                writeText(stderr, digest + "\n");
            }
        }
        // Whole, so a console shows it right.
        writeText(stderr, summary + batchCountsText(counts_) + "\n");
    }

    // A failed write stops the run at once: nobody reads what further requests would give.
    void write(const std::string& text) {
        if (outputFailure_ != 0) {
            return;
        }
        const auto put = [&] { outputFailure_ = writeText(stdout, text); };
        if (progress_ != nullptr) {
            progress_->withLineCleared(put);
        } else {
            put();
        }
        if (outputFailure_ != 0) {
            requestStop();
        }
    }

    OutputFormat format_;
    ProgressDisplay* progress_;
    const ChangeMarker* changes_;
    bool onlyChanged_;
    bool keepRows_;
    bool keepState_;
    ResultsText stateText_;     // when keepState_
    std::size_t rowCount_ = 0;  // rows of the list so far, carried ones included
    std::vector<ResultRow> changedRows_;
    std::vector<std::string> numbers_;
    EarlierRowLookup previous_;
    std::vector<std::optional<QueriedRow>> carried_;  // empty when every number is asked
    std::size_t skipped_ = 0;
    bool header_ = true;
    HookRunner* hooks_ = nullptr;
    RunRows runRows_;
    bool labelled_;
    int staleDays_;
    BatchCounts counts_;
    std::vector<ResultRow> rows_;     // when kept
    std::vector<bool> changedFlags_;  // per row, when there are previous results
    int networkErrors_ = 0;
    bool stopped_ = false;
    int outputFailure_ = 0;
};

// The stop flag, its handlers installed at the first call (just before the first run's
// requests, as without a watch) and kept for every later run and the waits between them.
const std::atomic<bool>& stopFlag() {
    static const std::atomic<bool>& flag = installStopSignals();
    return flag;
}

// How one run of a watch goes: the first asks about every number and prints as the
// options say; a later one skips parcels as the window's timer runs do and prints only
// what changed.
struct RunManners {
    bool later = false;
    int minAgeMinutes = kDefaultSkipMinutes;
};

// One batch over the list as FILE (or standard input) holds it now: rows out, hooks
// started, state and exports written. Returns the exit status of a single run.
int runOnce(const CliOptions& options, const ServiceConfig& config, OutputFormat format,
            CarrierListCache& carriers, HookRunner* hooks, ProgressDisplay*& activeProgress,
            const RunManners& manners) {
    std::string error;
    const std::optional<std::string> input = readInput(options.inputFile, error);
    if (!input) {
        writeText(stderr, "tarnelo-cli: " + error + "\n");
        return kExitIoError;
    }
    const std::vector<WaybillLine> lines = splitWaybillLines(*input);
    const bool labelled = std::any_of(lines.begin(), lines.end(),
                                      [](const WaybillLine& line) { return !line.label.empty(); });
    if (const auto ambiguous = std::count_if(
            lines.begin(), lines.end(), [](const WaybillLine& line) { return line.ambiguous; });
        ambiguous > 0) {
        std::fprintf(stderr,
                     "tarnelo-cli: warning: %ld line(s) hold several cells but not exactly one "
                     "waybill number; the first such cell (or the whole line) was asked about\n",
                     static_cast<long>(ambiguous));
    }
    // One sheet row per line: a list longer than the workbook holds is refused before
    // the first request.
    if (options.exportFile) {
        const std::filesystem::path file = pathFromUtf8(*options.exportFile);
        if (lines.size() > maxExportRows(file)) {
            const bool xlsx = isXlsxName(file);
            writeText(stderr, "tarnelo-cli: cannot export to " + *options.exportFile + ": a " +
                                  (xlsx ? ".xlsx" : ".xls") + " workbook holds at most " +
                                  std::to_string(maxExportRows(file)) + " rows, the list has " +
                                  std::to_string(lines.size()) +
                                  (xlsx ? "\n"
                                        : "; export to a name ending in .xlsx instead (it "
                                          "holds up to " +
                                              std::to_string(kMaxXlsxDataRows) + " rows)\n"));
            return kExitIoError;
        }
    }

    StateLoad state;
    std::optional<ChangeMarker> changes;
    if (options.stateFile) {
        state = loadState(*options.stateFile, WallClock::now());
        if (!state.message.empty()) {
            std::fprintf(stderr, "%s\n", state.message.c_str());
        }
        if (!state.usable) {
            return kExitIoError;
        }
        changes.emplace(state.lookup());
    }

    WatchRunPlan plan;
    if (manners.later) {
        plan = planWatchRun(*input, lines, state.lookup(), WallClock::now(), manners.minAgeMinutes);
    }

    std::unique_ptr<ProgressDisplay> progress;
    if (isTerminal(stderr)) {
        progress = std::make_unique<ProgressDisplay>(stderr);
    }
    activeProgress = progress.get();
    const bool keepRows = options.exportFile || options.exportHistoryFile;
    CliSink sink(format, progress.get(), changes ? &*changes : nullptr,
                 options.onlyChanged || manners.later, keepRows, splitWaybillNumbers(*input),
                 state.lookup(), options.stateFile.has_value(), labelled, options.staleDays);
    if (manners.later) {
        sink.carryOver(std::move(plan.carried), plan.skipped);
    }
    sink.setHooks(hooks);
    const std::atomic<bool>& stop = stopFlag();
    BatchRun batch(config, carriers);
    batch.setCarrierOverrides(options.carriers);
    batch.setJobs(options.jobs);
    batch.run(manners.later ? std::string_view(plan.toQuery) : std::string_view(*input), sink,
              stop);
    activeProgress = nullptr;
    progress.reset();

    int status = kExitOk;
    if (options.stateFile) {
        ResultsText rows = sink.state(state.lookup());
        state.previous->close();  // the file is about to be replaced
        const std::string failure =
            saveResults(pathFromUtf8(*options.stateFile), std::move(rows), WallClock::now());
        if (!failure.empty()) {
            std::fprintf(stderr, "tarnelo-cli: cannot write state file %s: %s\n",
                         options.stateFile->c_str(), failure.c_str());
            status = kExitIoError;
        }
    }
    if (options.exportFile) {
        const ExportOutcome exported = exportRows(pathFromUtf8(*options.exportFile), sink.rows());
        if (exported.status != ExportStatus::Ok) {
            writeText(stderr, "tarnelo-cli: export to " + *options.exportFile +
                                  " failed: " + exported.message + "\n");
            status = kExitIoError;
        }
    }
    if (options.exportHistoryFile) {
        const ExportOutcome exported =
            exportHistoryWorkbook(pathFromUtf8(*options.exportHistoryFile), sink.rows());
        if (exported.status != ExportStatus::Ok) {
            writeText(stderr, "tarnelo-cli: export to " + *options.exportHistoryFile +
                                  " failed: " + exported.message + "\n");
            status = kExitIoError;
        }
    }
    if (status != kExitOk) {
        return status;
    }
    if (sink.outputFailure() == EPIPE) {
        return kExitOutputClosed;  // quietly: the reader has all it wanted
    }
    if (sink.outputFailure() != 0 || std::ferror(stdout)) {
        const int failure = sink.outputFailure() != 0 ? sink.outputFailure() : EIO;
        std::fprintf(stderr, "tarnelo-cli: cannot write standard output: %s\n",
                     std::strerror(failure));
        return kExitIoError;
    }
    return sink.stopped() ? kExitStopped : kExitOk;
}

// Waits out the interval between two runs of a watch; false when a stop came first. Wakes
// every 100 ms to look at the flag, so Ctrl+C ends a sleeping watch at once.
bool waitForNextRun(std::chrono::minutes interval) {
    const std::atomic<bool>& stop = stopFlag();
    const auto due = std::chrono::steady_clock::now() + interval;
    while (!stop.load()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= due) {
            return true;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            due - now, std::chrono::milliseconds(100)));
    }
    return false;
}

// The version, the licence and the libraries built in, whose notices ship with the program.
int printVersion() {
    std::string text =
        "tarnelo-cli " + tarneloVersion() + "\nLicence: GPL-3.0-or-later (LICENSE)\nBuilt with:\n";
    for (const BuiltInLibrary& library : coreLibraries()) {
        text += "  " + library.name + " " + library.version + " (" + library.licence + ")\n";
    }
    text +=
        "Their notices: THIRD-PARTY-NOTICES.txt beside the program (Windows),\n"
        "/usr/share/doc/tarnelo/copyright (Debian package).\n";
    return writeText(stdout, text) == 0 ? kExitOk : kExitIoError;
}

int run(const std::vector<std::string>& arguments) {
    const ParsedArguments parsed = parseArguments(arguments);
    if (!parsed.error.empty()) {
        return usageError(parsed.error);
    }
    const CliOptions& options = parsed.options;
    if (options.help) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (options.version) {
        return printVersion();
    }

    ServiceConfig config = ServiceConfig::fromEnvironment();
    if (options.mainHost) {
        config.mainHost = *options.mainHost;
    }
    if (options.wechatHost) {
        config.wechatHost = *options.wechatHost;
    }
    if (options.mobileHost) {
        config.mobileHost = *options.mobileHost;
    }
    const OutputFormat format =
        options.format.value_or(isTerminal(stdout) ? OutputFormat::Table : OutputFormat::Tsv);

    for (const auto* target : {&options.exportFile, &options.exportHistoryFile}) {
        if (!*target) {
            continue;
        }
        // Found out now rather than after a long run.
        const std::string problem = exportTargetProblem(pathFromUtf8(**target));
        if (!problem.empty()) {
            writeText(stderr, "tarnelo-cli: cannot export to " + **target + ": " + problem + "\n");
            return kExitIoError;
        }
    }

    if (options.stateFile) {
        // Like the exports: a state file that cannot be written is found out now.
        const WriteTarget target = checkWriteTarget(pathFromUtf8(*options.stateFile), true);
        if (target.problem != WriteTargetProblem::None) {
            writeText(stderr, "tarnelo-cli: cannot write state file " + *options.stateFile + ": " +
                                  writeTargetProblemText(target) + "\n");
            return kExitIoError;
        }
    }

    ProgressDisplay* activeProgress = nullptr;
    std::unique_ptr<HookRunner> hooks;
    if (!options.onChange.empty()) {
        hooks = std::make_unique<HookRunner>(options.onChange,
                                             [&activeProgress](const std::string& text) {
                                                 const auto say = [&] { writeText(stderr, text); };
                                                 if (activeProgress != nullptr) {
                                                     activeProgress->withLineCleared(say);
                                                 } else {
                                                     say();
                                                 }
                                             });
    }
    // The carrier list is loaded once and serves every run of a watch.
    CarrierListCache carriers;
    RunManners manners;
    manners.minAgeMinutes = options.minAgeMinutes;
    while (true) {
        const int status =
            runOnce(options, config, format, carriers, hooks.get(), activeProgress, manners);
        if (status != kExitOk || !options.watchMinutes) {
            return status;
        }
        if (!waitForNextRun(std::chrono::minutes(*options.watchMinutes))) {
            return kExitStopped;
        }
        manners.later = true;
    }
}

}  // namespace
}  // namespace tarnelo::cli

int main(int argc, char** argv) {
    tarnelo::cli::prepareConsole();
    const int status = tarnelo::cli::run(tarnelo::cli::utf8Arguments(argc, argv));
    tarnelo::cli::runWoundDown();  // rows, exports and state are written
    return status;
}
