#include "shell/automation/startup_check.h"

namespace tarnelo {

StartupCheck::StartupCheck(ServiceConfig config, std::shared_ptr<ConnectivityProbe> probe,
                           QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      probe_(std::move(probe)),
      worker_(QStringLiteral("startup-check")) {}

// The worker's destructor lets a check in progress end first.
StartupCheck::~StartupCheck() = default;

void StartupCheck::start() {
    if (running_) {
        return;
    }
    running_ = true;
    // The answer is told on the thread that owns this object; dropped if it is gone.
    worker_.post([this] { return startupConnectivityPasses(config_, *probe_); }, this,
                 [this](bool connected) {
                     running_ = false;
                     emit finished(connected);
                 });
}

}  // namespace tarnelo
