#include "engine/batch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "engine/test_pages.h"

namespace tarnelo {
namespace {

using testing::enginePage;

// A number is its line without surrounding white space; "\r\n", "\n" and a lone "\r"
// end lines; a line of white space alone is no number.
TEST(SplitWaybillNumbersTest, SplitsAtLineBreaksAndTrimsWhiteSpace) {
    struct Case {
        const char* text;
        std::vector<std::string> numbers;
    };
    const Case cases[] = {
        {"A\r\n\r\nB", {"A", "B"}},
        {"A\nB\r\nC\n", {"A", "B", "C"}},
        {" 123 \r\n", {"123"}},
        {"X\r\nX", {"X", "X"}},
        {"   \r\n\xE3\x80\x80\n\t\n\xC2\xA0", {}},
        {"\r\n\r\n\n", {}},
        {"", {}},
        {"A\rB\r\r\n", {"A", "B"}},
        {"\tA", {"A"}},
        // no-break space, zero-width space and a byte-order mark around the number
        {"\xC2\xA0\xE2\x80\x8BYT1\xEF\xBB\xBF\xE3\x80\x80\t", {"YT1"}},
        {"A B\t1", {"A B\t1"}},  // white space inside stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitWaybillNumbers(c.text), c.numbers) << "input: " << c.text;
    }
}

// Answers by address; logs every request as "GET url" / "POST url". Like the real transport,
// a request whose cancel flag is already set gives up unsent and is not logged.
class FakeService {
public:
    void answer(const std::string& url, std::string body) { pages_[url] = std::move(body); }
    void fail(const std::string& url, HttpErrorKind kind, int status = 0) {
        failures_[url] = {kind, status};
    }

    // The carrier list waits until this many other requests have come in, or a second.
    void holdCarrierListUntil(std::size_t requests) { holdUntil_ = requests; }

    HttpResponse handle(const HttpRequest& request) {
        std::unique_lock lock(mutex_);
        if (request.cancel != nullptr && request.cancel->load()) {
            HttpResponse cancelled;
            cancelled.error = HttpErrorKind::Cancelled;
            return cancelled;
        }
        const bool carrierList = request.url.ends_with("/all/");
        if (carrierList && holdUntil_ > 0) {
            changed_.wait_for(lock, std::chrono::seconds(1), [&] { return others_ >= holdUntil_; });
        }
        log_.push_back((request.method == HttpMethod::Post ? "POST " : "GET ") + request.url);
        if (carrierList) {
            carrierListAnswered_ = true;
        } else {
            ++others_;
            changed_.notify_all();
        }
        if (onRequest_) {
            onRequest_(request);
        }
        HttpResponse response;
        if (const auto page = pages_.find(request.url); page != pages_.end()) {
            response.body = page->second;
        }
        if (const auto failure = failures_.find(request.url); failure != failures_.end()) {
            response.error = failure->second.first;
            response.status = failure->second.second;
        }
        return response;
    }

    void onRequest(std::function<void(const HttpRequest&)> hook) { onRequest_ = std::move(hook); }

    std::vector<std::string> log() const {
        std::lock_guard lock(mutex_);
        return log_;
    }
    // For a request hook, which runs with the log held.
    std::size_t logSizeLocked() const { return log_.size(); }
    bool carrierListAnswered() const {
        std::lock_guard lock(mutex_);
        return carrierListAnswered_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::string> pages_;
    std::map<std::string, std::pair<HttpErrorKind, int>> failures_;
    std::vector<std::string> log_;
    std::function<void(const HttpRequest&)> onRequest_;
    std::size_t holdUntil_ = 0;
    std::size_t others_ = 0;
    bool carrierListAnswered_ = false;
};

class RecordingSink : public BatchSink {
public:
    explicit RecordingSink(const FakeService& service) : service_(service) {}

    void runStarted(int count) override { events.push_back("start " + std::to_string(count)); }
    void numberStarted(int position, const std::string& number) override {
        events.push_back("number " + std::to_string(position) + " " + number);
        if (onNumber) {
            onNumber(position);
        }
    }
    void rowFinished(const ResultRow& row) override {
        events.push_back("row " + row.cells[kColumnSeq]);
        rows.push_back(row);
        carrierListBeforeRow.push_back(service_.carrierListAnswered());
    }
    void runFinished(int count) override { events.push_back("finish " + std::to_string(count)); }
    void runStopped(int finished, int count) override {
        events.push_back("stopped " + std::to_string(finished) + " of " + std::to_string(count));
    }
    void carrierListFailed() override { events.push_back("no carrier list"); }

    std::vector<std::string> events;
    std::vector<ResultRow> rows;
    std::vector<bool> carrierListBeforeRow;
    std::function<void(int)> onNumber;

private:
    const FakeService& service_;
};

class BatchRunTest : public ::testing::Test {
protected:
    BatchRunTest() {
        config_.mainHost = "main:1";
        config_.wechatHost = "wechat:2";
        config_.mobileHost = "mobile:3";
        service_->answer("http://mobile:3/all/", enginePage("carrier_list.html"));
    }

    void run(std::string_view text) {
        std::shared_ptr<FakeService> service = service_;
        BatchRun batch(config_, carriers_,
                       [service](const HttpRequest& r) { return service->handle(r); });
        batch.setJobs(jobs_);
        batch.setCarrierOverrides(overrides_);
        batch.run(text, sink_, cancel_);
    }

    // The requests of the numbers, in order, without the carrier list.
    std::vector<std::string> queryLog() const {
        std::vector<std::string> log = service_->log();
        std::erase(log, "GET http://mobile:3/all/");
        return log;
    }
    long carrierListRequests() const {
        const auto log = service_->log();
        return std::count(log.begin(), log.end(), "GET http://mobile:3/all/");
    }

    ServiceConfig config_;
    CarrierListCache carriers_;
    std::shared_ptr<FakeService> service_ = std::make_shared<FakeService>();
    RecordingSink sink_{*service_};
    std::atomic<bool> cancel_{false};
    int jobs_ = 1;
    CarrierOverrides overrides_;
};

const char* const kDetailOneEvent =
    R"(<dl class="col1"><dt>2024-04-30</dt><dd>18:00:00</dd></dl><span class="a"><span class="b">)"
    R"(</span><span class="c"></span><span class="d"></span></span><span class="e">韵达已揽收</span>)";

// Per number one POST with the trimmed number, then one GET per candidate; the last
// candidate's page makes the row, rows show the trimmed number, failures don't stop the run.
TEST_F(BatchRunTest, QueriesEachNumberAndBuildsItsRow) {
    service_->answer("http://main:1/autonumber/auto?num=7312", enginePage("detect_one.json"));
    service_->answer("http://wechat:2/queryDetail.php?com=zhongtong&nu=7312",
                     enginePage("detail_five.html"));
    service_->answer("http://main:1/autonumber/auto?num=B%201", enginePage("detect_two.json"));
    service_->answer("http://wechat:2/queryDetail.php?com=yunda&nu=B%201", kDetailOneEvent);
    service_->answer("http://wechat:2/queryDetail.php?com=zhongtong&nu=B%201",
                     enginePage("detail_five.html"));

    run("A\r\n\r\n 7312\xE3\x80\x80\r\nB 1");

    EXPECT_EQ(queryLog(), (std::vector<std::string>{
                              "POST http://main:1/autonumber/auto?num=A",
                              "POST http://main:1/autonumber/auto?num=7312",
                              "GET http://wechat:2/queryDetail.php?com=zhongtong&nu=7312",
                              "POST http://main:1/autonumber/auto?num=B%201",
                              "GET http://wechat:2/queryDetail.php?com=yunda&nu=B%201",
                              "GET http://wechat:2/queryDetail.php?com=zhongtong&nu=B%201",
                          }));
    EXPECT_EQ(carrierListRequests(), 1);
    EXPECT_EQ(sink_.events,
              (std::vector<std::string>{"start 3", "number 1 A", "row 1", "number 2 7312", "row 2",
                                        "number 3 B 1", "row 3", "finish 3"}));

    ASSERT_EQ(sink_.rows.size(), 3u);
    const ResultRow& failure = sink_.rows[0];
    EXPECT_EQ(failure.cells, (std::array<std::string, kColumnCount>{
                                 "1", "A", "", "", kFailureRecord, kFailureState, kFailureRemark}));
    EXPECT_EQ(failure.carrierCode, "");
    EXPECT_TRUE(failure.history.empty());
    EXPECT_EQ(failure.colours, (std::array<std::optional<Rgb>, kColumnCount>{}));

    const ResultRow& success = sink_.rows[1];
    EXPECT_EQ(success.cells[kColumnSeq], "2");
    EXPECT_EQ(success.cells[kColumnNumber], "7312");
    EXPECT_EQ(success.cells[kColumnTime], "2024-05-02 15:02:11");
    EXPECT_EQ(success.cells[kColumnCarrier], "中通快递");
    EXPECT_EQ(success.cells[kColumnRecord], "快件已签收，签收人：本人签收 &amp; 感谢使用");
    EXPECT_EQ(success.cells[kColumnState], "已签收");
    EXPECT_EQ(success.cells[kColumnRemark], "已签收");
    EXPECT_EQ(success.carrierCode, "zhongtong");
    ASSERT_EQ(success.history.size(), 5u);
    EXPECT_EQ(success.history[0],
              "2024-05-01 09:12:33 【杭州市】 快件已被 中通快递杭州滨江 已揽收");
    EXPECT_EQ(success.history[4],
              "2024-05-02 15:02:11 快件已签收，签收人：本人签收 &amp; 感谢使用");

    // Two candidates: the second page is the row, its code the row's carrier code.
    const ResultRow& second = sink_.rows[2];
    EXPECT_EQ(second.carrierCode, "zhongtong");
    EXPECT_EQ(second.cells[kColumnTime], "2024-05-02 15:02:11");
    EXPECT_EQ(second.history.size(), 5u);
}

// A candidate whose page has no event still gives the failure row, with its code kept.
TEST_F(BatchRunTest, CandidateWithoutEventsGivesFailureRow) {
    service_->answer("http://main:1/autonumber/auto?num=9", enginePage("detect_one.json"));
    service_->answer("http://wechat:2/queryDetail.php?com=zhongtong&nu=9", "<html>500</html>");
    run("9");
    ASSERT_EQ(sink_.rows.size(), 1u);
    EXPECT_EQ(sink_.rows[0].cells[kColumnState], kFailureState);
    EXPECT_EQ(sink_.rows[0].cells[kColumnCarrier], "");
    EXPECT_EQ(sink_.rows[0].carrierCode, "zhongtong");
}

// The carrier list loads while the first number is queried, yet the first row is handed
// out only after the list has come back, so it carries its carrier name.
TEST_F(BatchRunTest, CarrierListLoadsConcurrentlyButBeforeFirstRow) {
    service_->holdCarrierListUntil(2);
    service_->answer("http://main:1/autonumber/auto?num=1", enginePage("detect_one.json"));
    service_->answer("http://wechat:2/queryDetail.php?com=zhongtong&nu=1",
                     enginePage("detail_five.html"));
    run("1\n2");

    const auto log = service_->log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], "GET http://mobile:3/all/");  // answered after the first number's requests
    EXPECT_EQ(sink_.carrierListBeforeRow, (std::vector<bool>{true, true}));
    ASSERT_EQ(sink_.rows.size(), 2u);
    EXPECT_EQ(sink_.rows[0].cells[kColumnCarrier], "中通快递");
}

// Without a carrier list the rows come anyway, with an empty carrier column, and the sink
// hears of it before the first row; the next run asks again. A run without numbers still
// ends normally.
TEST_F(BatchRunTest, MissingCarrierListOrNumbersStillEndTheRun) {
    service_->answer("http://mobile:3/all/", "");
    service_->answer("http://main:1/autonumber/auto?num=1", enginePage("detect_one.json"));
    service_->answer("http://wechat:2/queryDetail.php?com=zhongtong&nu=1",
                     enginePage("detail_five.html"));
    run("1");
    ASSERT_EQ(sink_.rows.size(), 1u);
    EXPECT_EQ(sink_.rows[0].cells[kColumnCarrier], "");
    EXPECT_EQ(sink_.rows[0].cells[kColumnState], "已签收");

    EXPECT_EQ(sink_.events, (std::vector<std::string>{"start 1", "number 1 1", "no carrier list",
                                                      "row 1", "finish 1"}));

    sink_.events.clear();
    run("\r\n\r\n");
    EXPECT_EQ(sink_.events, (std::vector<std::string>{"start 0", "no carrier list", "finish 0"}));
    EXPECT_EQ(queryLog().size(), 2u);  // still only the first run's POST and GET
    EXPECT_EQ(carrierListRequests(), 2);
}

// Cancellation is seen before the next request: nothing more is sent, no further row is
// handed out and the run does not report itself finished.
TEST_F(BatchRunTest, CancelStopsBeforeTheNextRequest) {
    service_->answer("http://main:1/autonumber/auto?num=1", enginePage("detect_two.json"));
    service_->onRequest([this](const HttpRequest& request) {
        if (request.url.find("num=1") != std::string::npos) {
            cancel_ = true;
        }
    });
    run("1\n2");
    EXPECT_EQ(queryLog(), (std::vector<std::string>{"POST http://main:1/autonumber/auto?num=1"}));
    EXPECT_EQ(sink_.events, (std::vector<std::string>{"start 2", "number 1 1", "stopped 0 of 2"}));
}

// A request that gives up because the run was stopped ends the run at once: the rows before
// it stay, its own number gets no row, no further request goes out.
TEST_F(BatchRunTest, StoppedRunKeepsFinishedRowsAndSaysHowFarItGot) {
    service_->answer("http://main:1/autonumber/auto?num=1", enginePage("detect_one.json"));
    service_->answer("http://wechat:2/queryDetail.php?com=zhongtong&nu=1",
                     enginePage("detail_five.html"));
    service_->fail("http://main:1/autonumber/auto?num=2", HttpErrorKind::Cancelled);
    run("1\n2\n3");
    EXPECT_EQ(sink_.events, (std::vector<std::string>{"start 3", "number 1 1", "row 1",
                                                      "number 2 2", "stopped 1 of 3"}));
    EXPECT_EQ(queryLog().size(), 3u);
}

// A carrier-list load given up because the run was stopped is no failure of the list: the
// sink hears nothing of it, only that the run stopped.
TEST_F(BatchRunTest, StopDuringTheCarrierListLoadIsNoListFailure) {
    service_->answer("http://main:1/autonumber/auto?num=1", enginePage("detect_one.json"));
    service_->answer("http://wechat:2/queryDetail.php?com=zhongtong&nu=1",
                     enginePage("detail_five.html"));
    service_->fail("http://mobile:3/all/", HttpErrorKind::Cancelled);
    service_->onRequest([this](const HttpRequest& request) {
        if (request.url.find("queryDetail") != std::string::npos) {
            cancel_ = true;
        }
    });
    run("1\n2");
    EXPECT_EQ(sink_.events,
              (std::vector<std::string>{"start 2", "number 1 1", "row 1", "stopped 1 of 2"}));
}

// A failed detection or a failed last detail request is a network-error row with the
// reason; a failed earlier candidate does not matter; no detail request follows a failed
// detection.
TEST_F(BatchRunTest, FailedRequestsGiveNetworkErrorRows) {
    service_->fail("http://main:1/autonumber/auto?num=1", HttpErrorKind::CouldNotConnect);
    service_->answer("http://main:1/autonumber/auto?num=2", enginePage("detect_one.json"));
    service_->fail("http://wechat:2/queryDetail.php?com=zhongtong&nu=2", HttpErrorKind::HttpStatus,
                   500);
    service_->answer("http://main:1/autonumber/auto?num=3", enginePage("detect_two.json"));
    service_->fail("http://wechat:2/queryDetail.php?com=yunda&nu=3", HttpErrorKind::TimedOut);
    service_->answer("http://wechat:2/queryDetail.php?com=zhongtong&nu=3",
                     enginePage("detail_five.html"));
    // An error status with a page that would parse is still an error.
    service_->answer("http://main:1/autonumber/auto?num=4", enginePage("detect_one.json"));
    service_->answer("http://wechat:2/queryDetail.php?com=zhongtong&nu=4",
                     enginePage("detail_five.html"));
    service_->fail("http://wechat:2/queryDetail.php?com=zhongtong&nu=4", HttpErrorKind::HttpStatus,
                   404);
    run("1\n2\n3\n4");

    EXPECT_EQ(queryLog(), (std::vector<std::string>{
                              "POST http://main:1/autonumber/auto?num=1",
                              "POST http://main:1/autonumber/auto?num=2",
                              "GET http://wechat:2/queryDetail.php?com=zhongtong&nu=2",
                              "POST http://main:1/autonumber/auto?num=3",
                              "GET http://wechat:2/queryDetail.php?com=yunda&nu=3",
                              "GET http://wechat:2/queryDetail.php?com=zhongtong&nu=3",
                              "POST http://main:1/autonumber/auto?num=4",
                              "GET http://wechat:2/queryDetail.php?com=zhongtong&nu=4",
                          }));
    ASSERT_EQ(sink_.rows.size(), 4u);
    EXPECT_EQ(sink_.rows[0].cells,
              (std::array<std::string, kColumnCount>{"1", "1", "", "", "网络错误：无法连接服务器",
                                                     kFailureState, kFailureRemark}));
    EXPECT_EQ(sink_.rows[0].networkError, "无法连接服务器");
    EXPECT_EQ(sink_.rows[0].colours, (std::array<std::optional<Rgb>, kColumnCount>{}));
    EXPECT_EQ(sink_.rows[1].cells[kColumnRecord], "网络错误：服务器返回错误 HTTP 500");
    EXPECT_EQ(sink_.rows[1].cells[kColumnCarrier], "");
    EXPECT_EQ(sink_.rows[2].networkError, "");
    EXPECT_EQ(sink_.rows[2].cells[kColumnState], "已签收");
    EXPECT_EQ(sink_.rows[3].cells[kColumnRecord], "网络错误：服务器返回错误 HTTP 404");
    EXPECT_TRUE(sink_.rows[3].history.empty());
}

// A detection answer naming seven candidates: the first five pages are asked for, the
// fifth makes the row.
TEST_F(BatchRunTest, AtMostFiveCandidatesAreRequested) {
    std::string detection;
    for (const char* code : {"c1", "c2", "c3", "c4", "zhongtong", "c6", "c7"}) {
        detection += std::string(R"([{"comCode":")") + code + R"(","lengthPre":1}])";
    }
    service_->answer("http://main:1/autonumber/auto?num=8", detection);
    service_->answer("http://wechat:2/queryDetail.php?com=zhongtong&nu=8",
                     enginePage("detail_five.html"));
    run("8");
    const auto log = queryLog();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log.back(), "GET http://wechat:2/queryDetail.php?com=zhongtong&nu=8");
    ASSERT_EQ(sink_.rows.size(), 1u);
    EXPECT_EQ(sink_.rows[0].carrierCode, "zhongtong");
    EXPECT_EQ(sink_.rows[0].cells[kColumnCarrier], "中通快递");
}

// Once loaded, the carrier list is kept in the caller's cache: later runs do not ask again.
TEST_F(BatchRunTest, LoadedCarrierListIsKeptForLaterRuns) {
    service_->answer("http://main:1/autonumber/auto?num=1", enginePage("detect_one.json"));
    service_->answer("http://wechat:2/queryDetail.php?com=zhongtong&nu=1",
                     enginePage("detail_five.html"));
    run("1");
    run("1");
    EXPECT_EQ(carrierListRequests(), 1);
    ASSERT_EQ(sink_.rows.size(), 2u);
    EXPECT_EQ(sink_.rows[1].cells[kColumnCarrier], "中通快递");
}

// One job or several: each number sends detection and then its detail requests in order (a
// number with a chosen carrier only that carrier's page), the sink hears numbers and rows
// strictly in input order, and no row comes before the carrier list.
class BatchRunJobsTest : public BatchRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(BatchRunJobsTest, EachNumbersRequestsAndTheRowOrderAreKept) {
    const int count = 9;
    std::string text;
    for (int n = 1; n <= count; ++n) {
        const std::string number = std::to_string(n);
        service_->answer("http://main:1/autonumber/auto?num=" + number,
                         enginePage("detect_two.json"));
        service_->answer("http://wechat:2/queryDetail.php?com=zhongtong&nu=" + number,
                         enginePage("detail_five.html"));
        text += number + "\n";
    }
    overrides_ = {{"5", "ems"}};
    const auto requestsOf = [](const std::vector<std::string>& log, const std::string& number) {
        std::vector<std::string> requests;
        for (const std::string& line : log) {
            if (line.ends_with("=" + number)) {
                requests.push_back(line);
            }
        }
        return requests;
    };
    std::vector<std::string> inOrder = {"start 9"};
    for (int n = 1; n <= count; ++n) {
        inOrder.push_back("number " + std::to_string(n) + " " + std::to_string(n));
        inOrder.push_back("row " + std::to_string(n));
    }
    inOrder.push_back("finish 9");

    const int jobs = GetParam();
    service_->holdCarrierListUntil(6);
    jobs_ = jobs;
    run(text);

    EXPECT_EQ(sink_.events, inOrder) << jobs << " jobs";
    EXPECT_EQ(sink_.carrierListBeforeRow, std::vector<bool>(count, true)) << jobs << " jobs";
    EXPECT_EQ(carrierListRequests(), 1);
    const auto log = queryLog();
    EXPECT_EQ(log.size(), 3u * (count - 1) + 1) << jobs << " jobs";
    EXPECT_EQ(requestsOf(log, "3"),
              (std::vector<std::string>{"POST http://main:1/autonumber/auto?num=3",
                                        "GET http://wechat:2/queryDetail.php?com=yunda&nu=3",
                                        "GET http://wechat:2/queryDetail.php?com=zhongtong&nu=3"}))
        << jobs << " jobs";
    EXPECT_EQ(requestsOf(log, "5"),
              (std::vector<std::string>{"GET http://wechat:2/queryDetail.php?com=ems&nu=5"}))
        << jobs << " jobs";
    ASSERT_EQ(sink_.rows.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(sink_.rows[2].cells[kColumnCarrier], "中通快递");
    EXPECT_EQ(sink_.rows[4].carrierCode, "ems");
}

// Rows pasted from a sheet: only the waybill cell is sent, the rest is the row's label. A
// number on several lines is asked about once per run, and every one of its rows shows the
// answer with its own label and place.
TEST_P(BatchRunJobsTest, AsksAboutARepeatedNumberOnceAndLabelsEachRow) {
    service_->answer("http://main:1/autonumber/auto?num=YT2185027564885",
                     enginePage("detect_one.json"));
    service_->answer("http://wechat:2/queryDetail.php?com=zhongtong&nu=YT2185027564885",
                     enginePage("detail_five.html"));
    jobs_ = GetParam();
    run("张三\tYT2185027564885\t13800000000\nSF1\nYT2185027564885,李四\nYT2185027564885\n");

    const auto log = queryLog();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "POST http://main:1/autonumber/auto?num=YT2185027564885"),
              1)
        << GetParam() << " jobs";
    EXPECT_EQ(sink_.events.front(), "start 4");
    EXPECT_EQ(sink_.events.back(), "finish 4");
    ASSERT_EQ(sink_.rows.size(), 4u);
    const char* const labels[] = {"张三 13800000000", "", "李四", ""};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sink_.rows[i].cells[kColumnSeq], std::to_string(i + 1));
        EXPECT_EQ(sink_.rows[i].label, labels[i]);
    }
    for (const std::size_t i : {0u, 2u, 3u}) {
        EXPECT_EQ(sink_.rows[i].cells[kColumnNumber], "YT2185027564885");
        EXPECT_EQ(sink_.rows[i].cells[kColumnRecord], sink_.rows[0].cells[kColumnRecord]);
        EXPECT_EQ(sink_.rows[i].cells[kColumnCarrier], "中通快递");
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, BatchRunJobsTest, ::testing::Values(1, 4, 8));

// Stopping a run with several jobs: the rows handed out are the first ones, the sink hears
// runStopped with their count, and nothing is asked for after the stop. How far the other
// workers got before it depends on the scheduler, so only that bound is checked.
TEST_F(BatchRunTest, CancelWithSeveralJobsStopsAtTheRowInTurn) {
    std::string text;
    for (int n = 1; n <= 12; ++n) {
        service_->answer("http://main:1/autonumber/auto?num=" + std::to_string(n),
                         enginePage("detect_one.json"));
        text += std::to_string(n) + "\n";
    }
    std::size_t requestsAtStop = 0;
    service_->onRequest([this, &requestsAtStop](const HttpRequest& request) {
        if (request.url.ends_with("num=4")) {
            cancel_ = true;
            requestsAtStop = service_->logSizeLocked();
        }
    });
    jobs_ = 3;
    run(text);

    ASSERT_FALSE(sink_.events.empty());
    const std::string last = sink_.events.back();
    EXPECT_EQ(last, "stopped " + std::to_string(sink_.rows.size()) + " of 12");
    EXPECT_LE(sink_.rows.size(), 3u);
    for (std::size_t i = 0; i < sink_.rows.size(); ++i) {
        EXPECT_EQ(sink_.rows[i].cells[kColumnSeq], std::to_string(i + 1));
    }
    EXPECT_GT(requestsAtStop, 0u);
    EXPECT_EQ(service_->log().size(), requestsAtStop);
}

}  // namespace
}  // namespace tarnelo
