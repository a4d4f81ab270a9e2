// The error kind of an answer, against tracking-sim's injected faults.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "net/http_fetch.h"
#include "support/sim_process.h"
#include "support/temp_folder.h"
#include "wait_until.h"

namespace tarnelo {
namespace {

using namespace std::chrono_literals;

// Names each kind so that a failing EXPECT_STREQ prints the kind by name rather than as a number.
const char* kindName(HttpErrorKind kind) {
    switch (kind) {
        case HttpErrorKind::None:
            return "None";
        case HttpErrorKind::CouldNotConnect:
            return "CouldNotConnect";
        case HttpErrorKind::TimedOut:
            return "TimedOut";
        case HttpErrorKind::HttpStatus:
            return "HttpStatus";
        case HttpErrorKind::BodyTooLarge:
            return "BodyTooLarge";
        case HttpErrorKind::Cancelled:
            return "Cancelled";
        case HttpErrorKind::TooManyRedirects:
            return "TooManyRedirects";
        case HttpErrorKind::RedirectRefused:
            return "RedirectRefused";
        case HttpErrorKind::HeaderTooLarge:
            return "HeaderTooLarge";
        case HttpErrorKind::Other:
            return "Other";
    }
    // Reached only by a value outside the listed enumerators.
    return "?";
}

// Each fault is told apart; an error status counts as an error although a page came with it.
TEST(HttpErrorKind, FaultsOfTheServiceAreToldApart) {
    // Starts the tracking simulator for this test; address() gives the host:port its URLs are
    // built on.
    testing::SimProcess sim;
    ASSERT_TRUE(sim.running());
    const std::string base = "http://" + sim.address();
    struct Case {
        std::string name;
        std::string url;
        HttpErrorKind kind;
        int status;
        bool withBody;
        // Only the "body over the cap" case lowers this, to 4096, so that the simulator's huge
        // body goes past it.
        std::size_t maxBodyBytes = kHttpMaxBodyBytes;
    };
    // The nu value picks the simulator's fault; port 1 on loopback has no listener, which gives
    // the refused case. The 500 and 404 cases still carry a page, so withBody is true for them.
    const std::vector<Case> cases = {
        {"answered", base + "/queryDetail.php?com=yuantong&nu=YT1", HttpErrorKind::None, 200, true},
        {"HTTP 500 with a page", base + "/queryDetail.php?com=x&nu=FAULT500",
         HttpErrorKind::HttpStatus, 500, true},
        {"not found", base + "/nothing-here", HttpErrorKind::HttpStatus, 404, true},
        {"connection closed", base + "/queryDetail.php?com=x&nu=FAULTDROP", HttpErrorKind::Other, 0,
         false},
        {"no answer in time", base + "/queryDetail.php?com=x&nu=FAULTSTALL",
         HttpErrorKind::TimedOut, 0, false},
        {"body over the cap", base + "/queryDetail.php?com=yuantong&nu=FAULTHUGE",
         HttpErrorKind::BodyTooLarge, 200, false, 4096},
        {"refused", "http://127.0.0.1:1/x", HttpErrorKind::CouldNotConnect, 0, false},
    };
    for (const Case& c : cases) {
        HttpRequest request;
        request.url = c.url;
        // Bounds the stalled case, so that it ends as TimedOut within about a second and a half.
        request.requestTimeout = 1500ms;
        request.maxBodyBytes = c.maxBodyBytes;
        const HttpResponse response = httpFetch(request);
        EXPECT_STREQ(kindName(response.error), kindName(c.kind)) << c.name;
        // ok() must hold exactly for None, so an error status with a page counts as a failure.
        EXPECT_EQ(response.ok(), c.kind == HttpErrorKind::None) << c.name;
        EXPECT_EQ(response.status, c.status) << c.name;
        EXPECT_EQ(!response.body.empty(), c.withBody) << c.name;
        // errorText must be empty exactly when there is no error, and set for every fault.
        EXPECT_EQ(response.errorText.empty(), c.kind == HttpErrorKind::None) << c.name;
    }
}

// A request given up because its cancel flag was set says so, apart from a time-out.
TEST(HttpErrorKind, CancelledRequestIsCancelled) {
    // The simulator writes each request it receives into this log, which the stopper thread polls
    // to learn when the stalled request has arrived.
    const testing::TempFolder folder("tarnelo-cancel");
    const std::filesystem::path logFile = folder / "requests.jsonl";
    testing::SimProcess sim({"--log", logFile.string()});
    ASSERT_TRUE(sim.running());
    // Shared between the fetch and the stopper thread, hence atomic; httpFetch reads it through
    // the pointer set below.
    std::atomic<bool> cancel = false;
    HttpRequest request;
    request.url = "http://" + sim.address() + "/queryDetail.php?com=x&nu=FAULTSTALL";
    request.cancel = &cancel;
    // The flag is set once the simulator has logged the request, which it then leaves
    // unanswered.
    bool arrived = false;
    // Polls the log until the FAULTSTALL request shows up, then sets the flag; if waitUntil gives
    // up, the flag is still set, so the fetch ends either way and the test reports the missing
    // arrival.
    std::thread stopper([&] {
        arrived = testing::waitUntil([&logFile] {
            std::ifstream log(logFile);
            const std::string text{std::istreambuf_iterator<char>(log), {}};
            return text.find("FAULTSTALL") != std::string::npos;
        });
        cancel = true;
    });
    const HttpResponse response = httpFetch(request);
    // Joined before arrived is read, so the thread's write to it is seen.
    stopper.join();
    EXPECT_TRUE(arrived) << "the request never reached the simulator";
    // Must be Cancelled rather than TimedOut, since no requestTimeout is set here and the
    // simulator never answers.
    EXPECT_STREQ(kindName(response.error), "Cancelled");
    // Once set, the flag stops the next request before it is sent.
    EXPECT_STREQ(kindName(httpFetch(request).error), "Cancelled");
}

}  // namespace
}  // namespace tarnelo
