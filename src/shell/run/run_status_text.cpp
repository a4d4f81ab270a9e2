/*
 * Turns run counts into the status line's Chinese sentences. The stopped and finished sentences
 * reuse the results library's stoppedSummary and finishedSummary, converted from std::string, and
 * this file only adds the carrier-list note and the stale count.
 */
#include "shell/run/run_status_text.h"

#include "results/row_texts.h"

namespace tarnelo {

QString runProgressText(int position, int numberCount, const QString& number) {
    return QStringLiteral("正在查询 %1/%2：%3")
        .arg(QString::number(position), QString::number(numberCount), number);
}

QString stoppedRunText(int finishedCount, int numberCount) {
    return QString::fromStdString(stoppedSummary(finishedCount, numberCount));
}

QString finishedRunText(int numberCount, int networkErrors, bool carrierListFailed) {
    QString text = QString::fromStdString(finishedSummary(numberCount, networkErrors));
    if (carrierListFailed) {
        // The note is joined with a full-width semicolon and converted with an explicit size, so
        // kCarrierListFailedText needs no terminating null.
        text += QStringLiteral("；") +
                QString::fromUtf8(kCarrierListFailedText.data(), kCarrierListFailedText.size());
    }
    return text;
}

QString staleCountText(int staleCount, const QString& lead) {
    // Zero or a negative count gives an empty text, so callers can append the result whatever the
    // count is.
    if (staleCount <= 0) {
        return {};
    }
    // Example: staleCount 2 with lead "，" gives "，2个疑似滞留".
    return lead + QStringLiteral("%1个疑似滞留").arg(staleCount);
}

}  // namespace tarnelo
