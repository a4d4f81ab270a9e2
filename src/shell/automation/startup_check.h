#pragma once
// The start-up connection check, run once on a worker thread so the window comes up at
// once; the answer arrives on the owner's thread as a signal.

#include <QObject>
#include <memory>

#include "engine/service_config.h"
#include "shell/automation/platform_connectivity.h"
#include "shell/threads/worker_thread.h"

namespace tarnelo {

class StartupCheck : public QObject {
    Q_OBJECT

public:
    StartupCheck(ServiceConfig config, std::shared_ptr<ConnectivityProbe> probe,
                 QObject* parent = nullptr);
    // Waits for a check still in progress.
    ~StartupCheck() override;

    // Starts the check; calling it again while one runs does nothing.
    void start();

signals:
    void finished(bool connected);

private:
    ServiceConfig config_;
    std::shared_ptr<ConnectivityProbe> probe_;
    bool running_ = false;
    WorkerThread worker_;  // last: joined before the rest goes
};

}  // namespace tarnelo
