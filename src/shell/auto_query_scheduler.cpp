/*
 * Reads an interval in minutes from a text box and runs a once-a-second countdown that starts a
 * query when it reaches zero. intervalMinutes takes the leading number of the text, and
 * intervalSeconds turns it into whole seconds that fit an int. toggleClicked checks the text when
 * the box is ticked and starts the countdown timer. countdownTick counts down and calls
 * host_.startQuery at zero. completionTick, polled by the second timer after a run, reloads
 * countdown_ from the minutes box once the host's row counts match, then starts the countdown
 * again.
 */
#include "shell/auto_query_scheduler.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "shell/message_sink.h"

namespace tarnelo {
namespace {

const QString kTimeCaption = QStringLiteral("时间设置：");
const QString kIntervalMissing = QStringLiteral("自动查询时间未设置，请设置时间！");
const QString kIntervalNotPositive =
    QStringLiteral("查询时间设置错误，时间不能小于等于零，请返回修改！");
const QString kIntervalTooShort =
    QStringLiteral("自动查询过快，可能会被网站屏蔽IP，建议5分钟查询一次，是否返回修改？");
const QString kCountdownPrefix = QStringLiteral("倒计时(S):");
const QString kCountdownSuffix = QStringLiteral("秒自动查询");

constexpr double kRecommendedMinutes = 5.0;
// Margin for the comparison with kRecommendedMinutes, so a value less than 1e-7 below 5 raises no
// warning.
constexpr double kTolerance = 0.0000001;

// Full-width forms (U+FF01..U+FF5E) map to ASCII by a fixed offset.
QChar halfWidth(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E) {
        // For example, full-width '５' (U+FF15) minus 0xFEE0 is 0x35, the ASCII '5'.
        return QChar(static_cast<char16_t>(u - 0xFEE0));
    }
    return c;
}

bool isBlank(QChar c) {
    // U+3000 is the ideographic space, which full-width input produces.
    return c == u' ' || c == QChar(0x3000);
}

}  // namespace

// Collects an optional sign, then digits with at most one point, and stops at the first other
// character. For example, "  ５.５分" gives "5.5" and so 5.5, while "abc", "." or "-" give 0.
double intervalMinutes(const QString& minutesText) {
    qsizetype i = 0;
    while (i < minutesText.size() && isBlank(minutesText[i])) {
        ++i;
    }
    // Collect the longest leading "[sign]digits[.digits]" in ASCII.
    std::string number;
    if (i < minutesText.size()) {
        const QChar sign = halfWidth(minutesText[i]);
        if (sign == u'+' || sign == u'-') {
            if (sign == u'-') {
                // A '+' is dropped rather than copied, because std::from_chars does not accept a
                // leading plus sign.
                number += '-';
            }
            ++i;
        }
    }
    bool digits = false;
    bool point = false;
    bool wholePart = false;  // a non-zero digit before the point
    for (; i < minutesText.size(); ++i) {
        const QChar c = halfWidth(minutesText[i]);
        if (c >= u'0' && c <= u'9') {
            number += static_cast<char>(c.unicode());
            digits = true;
            // This flag is used only on overflow, to tell a huge value (a non-zero digit before
            // the point) from a tiny one.
            wholePart = wholePart || (!point && c != u'0');
        } else if (c == u'.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits) {
        return 0.0;
    }
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Hundreds of digits: either beyond any countdown or indistinguishable from zero.
        const double huge = std::numeric_limits<double>::infinity();
        // For example, 400 nines give +infinity, "-9…" gives -infinity and "0.000…1" gives 0.
        return wholePart ? (number.front() == '-' ? -huge : huge) : 0.0;
    }
    return value;
}

int intervalSeconds(const QString& minutesText) {
    // Truncation comes after the scaling, so 1.999 becomes 119.94 and then 119 seconds; an
    // infinite value stays infinite and is clamped below.
    const double seconds = std::trunc(intervalMinutes(minutesText) * 60.0);
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // This is written as a negated >= so that a NaN would also end up at int's minimum.
    if (!(seconds >= lowest)) {
        return std::numeric_limits<int>::min();
    }
    if (seconds > highest) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(seconds);
}

// The controls struct is copied, but only its pointers, and each of them is dereferenced without a
// check. So every control must be set and must outlive this object.
AutoQueryScheduler::AutoQueryScheduler(const AutoQueryControls& controls, AutoQueryHost& host,
                                       MessageSink& messages, QObject* parent)
    : QObject(parent), controls_(controls), host_(host), messages_(messages) {
    connect(controls_.toggle, &QCheckBox::clicked, this, &AutoQueryScheduler::toggleClicked);
    connect(controls_.countdownTimer, &QTimer::timeout, this, &AutoQueryScheduler::countdownTick);
    connect(controls_.completionTimer, &QTimer::timeout, this, &AutoQueryScheduler::completionTick);
}

// setChecked does not emit clicked, so toggleClicked does not run here and countdown_ keeps its
// value until completionTick sets it.
void AutoQueryScheduler::switchOn() {
    controls_.toggle->setEnabled(true);
    controls_.toggle->setChecked(true);
    controls_.countdownTimer->start(kSchedulerTickMs);
    controls_.completionTimer->start(kSchedulerTickMs);
}

void AutoQueryScheduler::stopTimers() {
    controls_.countdownTimer->stop();
    controls_.completionTimer->stop();
}

// countdown_ is left as it is here; completionTick reloads it once the rows of the run are all in.
void AutoQueryScheduler::runEnded() {
    if (controls_.toggle->isChecked()) {
        controls_.countdownTimer->start(kSchedulerTickMs);
        controls_.completionTimer->start(kSchedulerTickMs);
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
    // With no waybill text the box stays ticked, but no timer is started.
    if (host_.waybillTextEmpty()) {
        return;
    }
    const QString minutesText = controls_.minutes->text();
    if (minutesText.isEmpty()) {
        refuseInterval(kIntervalMissing);
        return;
    }
    const double minutes = intervalMinutes(minutesText);
    // Text that does not start with a number parses to 0, so "abc" is refused here in the same way
    // as "-2" or "0".
    if (minutes <= 0.0) {
        refuseInterval(kIntervalNotPositive);
        return;
    }
    // The question is asked only below the recommended interval, thanks to the && short-circuit.
    // For example, 4.5 gives -0.5, which is below -1e-7, so the question is asked. A yes answer
    // unticks the box; a no answer keeps the short interval.
    if (minutes - kRecommendedMinutes < -kTolerance &&
        messages_.askYesNo(controls_.messageParent, kIntervalTooShort, kTimeCaption)) {
        controls_.toggle->setChecked(false);
        controls_.minutes->setFocus();
        return;
    }
    controls_.countdownTimer->start(kSchedulerTickMs);
    // For example, "5" gives 300. The label shows the number from the next tick on.
    countdown_ = intervalSeconds(minutesText);
    controls_.countdownPrefix->setText(kCountdownPrefix);
    controls_.countdownSuffix->setText(kCountdownSuffix);
}

void AutoQueryScheduler::refuseInterval(const QString& message) {
    messages_.information(controls_.messageParent, message, kTimeCaption);
    controls_.toggle->setChecked(false);
    controls_.minutes->setFocus();
}

// Only the exact step to zero starts a query. A value already at or below zero keeps falling on
// each tick without starting one.
void AutoQueryScheduler::countdownTick() {
    // A countdown that went past zero keeps counting down; it never wraps around.
    if (countdown_ > std::numeric_limits<int>::min()) {
        --countdown_;
    }
    controls_.countdownSeconds->setText(QString::number(countdown_));
    if (countdown_ == 0) {
        controls_.countdownTimer->stop();
        host_.startQuery();
    }
}

void AutoQueryScheduler::completionTick() {
    // The timer polls each tick until the results list holds as many rows as the run expected.
    if (host_.resultRowCount() != host_.expectedRowCount()) {
        return;
    }
    countdown_ = intervalSeconds(controls_.minutes->text());
    host_.setExpectedRowCount(0);
    controls_.completionTimer->stop();
    controls_.countdownTimer->start(kSchedulerTickMs);
}

}  // namespace tarnelo
