#pragma once
// The status line's words while a run goes and when it was stopped.

#include <QString>

namespace tarnelo {

// "正在查询 12/41：JD0012345": the position counts from 1.
QString runProgressText(int position, int numberCount, const QString& number);

// "已停止：完成 N / M 个快递单号".
QString stoppedRunText(int finishedCount, int numberCount);

// "所有单号查询完毕--共查询：41个快递单号（其中3个网络错误）", and a note when the carrier
// list could not be loaded (rows then carry no carrier name).
QString finishedRunText(int numberCount, int networkErrors, bool carrierListFailed);

// "2个疑似滞留" after `lead` ("，" on the status line, "；" after the change digest); "" for
// none.
QString staleCountText(int staleCount, const QString& lead);

}  // namespace tarnelo
