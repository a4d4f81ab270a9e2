#pragma once
// The status line's words while a run goes and when it was stopped.

#include <QString>

namespace tarnelo {

// "正在查询 12/41：JD0012345": the position counts from 1.
QString runProgressText(int position, int numberCount, const QString& number);

// "已停止：完成 N / M 个快递单号".
QString stoppedRunText(int finishedCount, int numberCount);

}  // namespace tarnelo
