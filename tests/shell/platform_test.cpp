// The start-up connection check and the working-set timer's interval rule.

#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "shell/automation/platform_connectivity.h"
#include "shell/automation/platform_memory.h"
#include "shell/automation/startup_check.h"

using namespace tarnelo;

namespace {

// Answers every connectivity question with the fixed value given at construction and counts each
// call in the caller's counter, so a test can tell whether the check consulted the platform at
// all.
class FakeProbe : public ConnectivityProbe {
public:
    // The counter is not owned, so it must outlive the probe.
    FakeProbe(bool connected, int* asked) : connected_(connected), asked_(asked) {}
    bool isConnected() override {
        ++*asked_;
        return connected_;
    }

private:
    bool connected_;
    int* asked_;
};

// Builds a config whose three tracking hosts are the given strings; the test only ever fills these
// three fields.
ServiceConfig hosts(const char* main, const char* wechat, const char* mobile) {
    ServiceConfig config;
    config.mainHost = main;
    config.wechatHost = wechat;
    config.mobileHost = mobile;
    return config;
}

}  // namespace

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void loopbackHosts_data();
    void loopbackHosts();
    void checkPassesForLocalService_data();
    void checkPassesForLocalService();
    void checkRunsInBackground();
    void workingSetInterval_data();
    void workingSetInterval();
};

// The rows expect a scheme and path to be ignored, a name before "@" to be treated as user
// information rather than the host, and the short form "127.1", an octet above 255 and an empty
// string to be rejected.
void PlatformTest::loopbackHosts_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("loopback");
    QTest::newRow("address with port") << "127.0.0.1:18080" << true;
    QTest::newRow("whole 127 network") << "127.1.2.3" << true;
    QTest::newRow("localhost any case") << "LocalHost:80" << true;
    QTest::newRow("ipv6 in brackets") << "[::1]:18080" << true;
    QTest::newRow("bare ipv6") << "::1" << true;
    QTest::newRow("with scheme and path") << "http://127.0.0.1:1/feed.xml" << true;
    QTest::newRow("remote service") << "tracking.example.invalid" << false;
    QTest::newRow("lookalike name") << "127.0.0.1.example.com" << false;
    QTest::newRow("lookalike subdomain") << "localhost.example.com" << false;
    QTest::newRow("user part names loopback") << "http://127.0.0.1@example.com/" << false;
    QTest::newRow("other private address") << "192.168.1.1:80" << false;
    QTest::newRow("short quad") << "127.1" << false;
    QTest::newRow("quad out of range") << "127.0.0.256" << false;
    QTest::newRow("empty") << "" << false;
}

// Only this computer's own addresses count as loopback.
void PlatformTest::loopbackHosts() {
    QFETCH(QString, host);
    QFETCH(bool, loopback);
    QCOMPARE(isLoopbackHost(host.toStdString()), loopback);
}

// The probe is expected to be asked zero times when all hosts are local, and once with one remote
// host, where its answer alone decides the result.
void PlatformTest::checkPassesForLocalService_data() {
    QTest::addColumn<QString>("main");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<int>("probeAsked");
    QTest::newRow("local service, offline") << "127.0.0.1:1" << false << true << 0;
    QTest::newRow("one remote host, offline") << "tracking.example.invalid" << false << false << 1;
    QTest::newRow("one remote host, online") << "tracking.example.invalid" << true << true << 1;
}

// With every tracking host on this computer the platform is not even asked.
void PlatformTest::checkPassesForLocalService() {
    QFETCH(QString, main);
    QFETCH(bool, online);
    QFETCH(bool, passes);
    QFETCH(int, probeAsked);
    int asked = 0;
    FakeProbe probe(online, &asked);
    // Only the main host varies, while the other two are always local, so the first row has all
    // three hosts on this computer.
    const ServiceConfig config = hosts(main.toUtf8().constData(), "127.0.0.1:2", "localhost:3");
    QCOMPARE(startupConnectivityPasses(config, probe), passes);
    QCOMPARE(asked, probeAsked);
}

// The answer arrives as a signal on the owner's thread.
void PlatformTest::checkRunsInBackground() {
    for (const bool online : {true, false}) {
        int asked = 0;
        // Every host is remote, so the probe must be asked exactly once; the check owns the probe,
        // and since it is declared after the counter it is destroyed before the counter goes away.
        StartupCheck check(hosts("example.com", "example.com", "example.com"),
                           std::make_unique<FakeProbe>(online, &asked));
        // The spy is attached before start() so that an early emission is not missed.
        QSignalSpy finished(&check, &StartupCheck::finished);
        check.start();
        // Waiting runs the event loop for up to 5000 ms, which lets a queued signal from another
        // thread be delivered.
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.count(), 1);
        // The first argument of the single emission must equal the probe's answer.
        QCOMPARE(finished.at(0).at(0).toBool(), online);
        QCOMPARE(asked, 1);
    }
}

// The rows expect 1000 to be kept exactly and 999 to fall back to 3000, and when switched off the
// interval is 3000 whatever was requested.
void PlatformTest::workingSetInterval_data() {
    QTest::addColumn<int>("requested");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("interval");
    QTest::newRow("start-up") << 1000 << true << 1000;
    QTest::newRow("longer") << 60000 << true << 60000;
    QTest::newRow("too short") << 500 << true << 3000;
    QTest::newRow("just under a second") << 999 << true << 3000;
    QTest::newRow("negative") << -1 << true << 3000;
    QTest::newRow("switched off") << 1000 << false << 3000;
    QTest::newRow("switched off, long") << 60000 << false << 3000;
}

// The requested interval counts only when switched on and at least one second.
void PlatformTest::workingSetInterval() {
    QFETCH(int, requested);
    QFETCH(bool, enabled);
    QFETCH(int, interval);
    QCOMPARE(workingSetTrimInterval(requested, enabled), interval);
}

// Because the test class is declared in this source, the generated moc file is included below it.
QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
