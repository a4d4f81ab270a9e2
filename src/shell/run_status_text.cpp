#include "shell/run_status_text.h"

namespace tarnelo {

QString runProgressText(int position, int numberCount, const QString& number) {
    return QStringLiteral("正在查询 %1/%2：%3").arg(position).arg(numberCount).arg(number);
}

// Built here until the results library offers the same sentence for every front end
// (stoppedSummary); then this becomes a call to it.
QString stoppedRunText(int finishedCount, int numberCount) {
    return QStringLiteral("已停止：完成 %1 / %2 个快递单号").arg(finishedCount).arg(numberCount);
}

}  // namespace tarnelo
