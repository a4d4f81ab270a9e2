// tracking-sim: answers the tracking service's three requests and the announcement feeds
// on 127.0.0.1 until SIGINT or SIGTERM (on Windows: Ctrl+C, Ctrl+Break or the console
// closing).

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

#include "command_line.h"
#include "http_server.h"
#include "options.h"
#include "request_log.h"
#include "scenario.h"
#include "stop_signal.h"
#include "tracking_service.h"

using namespace tarnelo::sim;

namespace {

#ifdef _WIN32

// Set by the console control handler; the main thread waits for it.
HANDLE stopEvent = nullptr;

BOOL WINAPI onConsoleControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            SetEvent(stopEvent);
            return TRUE;
        default:
            return FALSE;
    }
}

// Arranges for the stop request to be noticed by waitForStopRequest().
void takeStopRequests() {
    stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void waitForStopRequest() {
    WaitForSingleObject(stopEvent, INFINITE);
}

#else

sigset_t stopSignals;

void takeStopRequests() {
    // Signals are taken synchronously by the main thread; every other thread inherits the
    // mask. A reader that goes away (the test launcher closes its pipe after the banner)
    // must not kill us.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

void waitForStopRequest() {
    int received = 0;
    sigwait(&stopSignals, &received);
}

#endif

int run(const Options& options) {
    takeStopRequests();
    startSockets();

    Scenario scenario;
    if (!options.scenarioFile.empty()) {
        scenario = loadScenario(pathFromUtf8(options.scenarioFile));
    }
    std::unique_ptr<RequestLog> log;
    if (!options.logFile.empty()) {
        log = std::make_unique<RequestLog>(pathFromUtf8(options.logFile));
    }

    StopSignal stop;
    TrackingService service(std::move(scenario), stop, log.get(), options.latencyMs);
    HttpServer server(stop, [&service](const Request& request, int port) {
        return service.handle(request, port);
    });

    ServicePorts ports;
    ports.split = options.splitPorts;
    ports.main = server.addListener(options.port);
    if (options.splitPorts) {
        ports.wechat = server.addListener(options.port == 0 ? 0 : options.port + 1);
        ports.mobile = server.addListener(options.port == 0 ? 0 : options.port + 2);
    }
    service.setPorts(ports);
    service.setGzipAnswers(options.gzip);
    server.start();

    std::printf("listening on 127.0.0.1:%d\n", ports.main);
    if (options.splitPorts) {
        std::printf("wechat 127.0.0.1:%d\nmobile 127.0.0.1:%d\n", ports.wechat, ports.mobile);
    }
    std::fflush(stdout);

    waitForStopRequest();
    stop.trigger();
    service.stopHolding();
    server.join();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = parseOptions(utf8Arguments(argc, argv), error);
    if (!options) {
        std::fprintf(stderr, "tracking-sim: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        return run(*options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tracking-sim: %s\n", e.what());
        return 1;
    }
}
