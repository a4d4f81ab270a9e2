#include "shell/automation/auto_query_scheduler.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "shell/widgets/message_sink.h"

namespace tarnelo {
namespace {

const QString kTimeCaption = QStringLiteral("时间设置：");
const QString kIntervalRefused = QStringLiteral("请输入大于0的整数（分钟）");
const QString kIntervalTooShort =
    QStringLiteral("自动查询过快，可能会被网站屏蔽IP，建议5分钟查询一次，是否返回修改？");
const QString kCountdownPrefix = QStringLiteral("还有：");
const QString kCountdownSuffix = QStringLiteral("秒自动查询");

constexpr int kRecommendedMinutes = 5;
constexpr int kLongestMinutes = std::numeric_limits<int>::max() / 60;

// Full-width forms (U+FF01..U+FF5E) map to ASCII by a fixed offset.
QChar halfWidth(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E) {
        return QChar(static_cast<char16_t>(u - 0xFEE0));
    }
    return c;
}

bool isBlank(QChar c) {
    return c == u' ' || c == QChar(0x3000) || c == u'\t';
}

}  // namespace

std::optional<int> wholeMinutes(const QString& minutesText) {
    qsizetype first = 0;
    qsizetype end = minutesText.size();
    while (first < end && isBlank(minutesText[first])) {
        ++first;
    }
    while (end > first && isBlank(minutesText[end - 1])) {
        --end;
    }
    if (first == end) {
        return std::nullopt;
    }
    long long value = 0;
    for (qsizetype i = first; i < end; ++i) {
        const QChar c = halfWidth(minutesText[i]);
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - u'0');
        if (value > kLongestMinutes) {
            return std::nullopt;
        }
    }
    if (value < 1) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

AutoQueryScheduler::AutoQueryScheduler(const AutoQueryControls& controls, AutoQueryHost& host,
                                       MessageSink& messages, QObject* parent)
    : QObject(parent), controls_(controls), host_(host), messages_(messages) {
    minutes_ = wholeMinutes(controls_.minutes->text()).value_or(kRecommendedMinutes);
    connect(controls_.toggle, &QCheckBox::clicked, this, &AutoQueryScheduler::toggleClicked);
    connect(controls_.countdownTimer, &QTimer::timeout, this, &AutoQueryScheduler::countdownTick);
    connect(controls_.completionTimer, &QTimer::timeout, this, &AutoQueryScheduler::completionTick);
    connect(controls_.minutes, &QLineEdit::editingFinished, this,
            &AutoQueryScheduler::minutesEdited);
}

void AutoQueryScheduler::switchOn() {
    controls_.toggle->setEnabled(true);
    controls_.toggle->setChecked(true);
    countdown_ = minutes_ * 60;
    showCountdown();
    controls_.countdownTimer->start(kSchedulerTickMs);
    controls_.completionTimer->start(kSchedulerTickMs);
}

void AutoQueryScheduler::stopTimers() {
    controls_.countdownTimer->stop();
    controls_.completionTimer->stop();
}

void AutoQueryScheduler::runEnded() {
    if (controls_.toggle->isChecked()) {
        // Measured from the end of this run, manual or automatic: the full interval, not
        // what was left of the countdown before it.
        countdown_ = minutes_ * 60;
        showCountdown();
        controls_.countdownTimer->start(kSchedulerTickMs);
        controls_.completionTimer->start(kSchedulerTickMs);
    }
}

void AutoQueryScheduler::settingsRestored() {
    if (const std::optional<int> minutes = wholeMinutes(controls_.minutes->text())) {
        minutes_ = *minutes;
    }
    controls_.minutes->setText(QString::number(minutes_));
    if (controls_.toggle->isChecked() && controls_.countdownTimer->isActive()) {
        countdown_ = minutes_ * 60;
        showCountdown();
    }
}

void AutoQueryScheduler::queryRefused() {
    if (controls_.toggle->isChecked()) {
        restartCountdown();
    }
}

void AutoQueryScheduler::restartCountdown() {
    countdown_ = minutes_ * 60;
    showCountdown();
    controls_.countdownTimer->start(kSchedulerTickMs);
}

void AutoQueryScheduler::showCountdown() {
    controls_.countdownPrefix->setText(kCountdownPrefix);
    controls_.countdownSeconds->setText(QString::number(std::max(countdown_, 0)));
    controls_.countdownSuffix->setText(kCountdownSuffix);
}

bool AutoQueryScheduler::acceptMinutesText() {
    if (const std::optional<int> minutes = wholeMinutes(controls_.minutes->text())) {
        minutes_ = *minutes;
        return true;
    }
    controls_.minutes->setText(QString::number(minutes_));
    messages_.information(controls_.messageParent, kIntervalRefused, kTimeCaption);
    return false;
}

void AutoQueryScheduler::minutesEdited() {
    const int before = minutes_;
    // A new interval counts from now, as if the box had just been ticked.
    if (acceptMinutesText() && minutes_ != before && controls_.toggle->isChecked() &&
        controls_.countdownTimer->isActive()) {
        restartCountdown();
    }
}

void AutoQueryScheduler::toggleClicked() {
    // Switching off always takes effect: a countdown left running after the box was
    // unticked would start a query the user has just declined.
    if (!controls_.toggle->isChecked()) {
        controls_.countdownTimer->stop();
        controls_.countdownPrefix->clear();
        controls_.countdownSeconds->clear();
        controls_.countdownSuffix->clear();
        return;
    }
    if (host_.waybillTextEmpty()) {
        return;
    }
    // A refused text is put back to the interval in use, which then counts down.
    acceptMinutesText();
    if (minutes_ < kRecommendedMinutes &&
        messages_.askYesNo(controls_.messageParent, kIntervalTooShort, kTimeCaption)) {
        controls_.toggle->setChecked(false);
        controls_.minutes->setFocus();
        return;
    }
    restartCountdown();
}

void AutoQueryScheduler::countdownTick() {
    // Only the tick that reaches zero starts a query; a countdown at zero waits there for
    // the completion watch to set it again.
    if (countdown_ > 0) {
        --countdown_;
        showCountdown();
        if (countdown_ == 0) {
            controls_.countdownTimer->stop();
            host_.startQuery();
        }
        return;
    }
    showCountdown();
}

void AutoQueryScheduler::completionTick() {
    if (host_.resultRowCount() != host_.expectedRowCount()) {
        return;
    }
    host_.setExpectedRowCount(0);
    controls_.completionTimer->stop();
    // The watch outlives an unticked box (for instance at start-up, when the kept setting
    // unticks it right after switchOn); it must not bring back a countdown the user declined.
    if (controls_.toggle->isChecked()) {
        restartCountdown();
    }
}

}  // namespace tarnelo
