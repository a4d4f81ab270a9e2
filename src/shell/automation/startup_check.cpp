#include "shell/automation/startup_check.h"

namespace tarnelo {

StartupCheck::StartupCheck(ServiceConfig config, std::shared_ptr<ConnectivityProbe> probe,
                           QObject* parent)
    : QObject(parent), config_(std::move(config)), probe_(std::move(probe)) {}

StartupCheck::~StartupCheck() {
    if (thread_) {
        thread_->wait();
    }
}

void StartupCheck::start() {
    if (thread_ && thread_->isRunning()) {
        return;
    }
    if (thread_) {
        thread_->wait();
    }
    thread_.reset(QThread::create([this] {
        const bool connected = startupConnectivityPasses(config_, *probe_);
        // Queued: the receivers run on the thread that owns this object.
        QMetaObject::invokeMethod(
            this, [this, connected] { emit finished(connected); }, Qt::QueuedConnection);
    }));
    thread_->start();
}

}  // namespace tarnelo
