#pragma once
// WindowStretch: when the main window is resized or maximised, the results lists and the
// status line (with the export progress bar and the new-version notice beside it) take
// the extra width and height, the last-record column takes the lists' extra width, and the
// waybill box takes the extra height, the controls below it following the bottom edge;
// every other control keeps its designed place. A window smaller than designed shrinks
// the same way, so the bottom line stays in sight.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <functional>
#include <vector>

class QWidget;

namespace tarnelo {

// The controls that grow or follow the window's lower right corner.
struct StretchingControls {
    QWidget* frame = nullptr;         // the group box holding the pages
    QWidget* pages = nullptr;         // the page stack
    QWidget* fullList = nullptr;      // 超级列表框1
    QWidget* filteredList = nullptr;  // 超级列表框2
    QWidget* statusLine = nullptr;    // 标签_查询状态
    QWidget* exportProgress = nullptr;
    QWidget* versionNotice = nullptr;       // 透明标签_下载新版本
    QWidget* waybillBox = nullptr;          // 编辑框_单号: grows in height
    std::vector<QWidget*> belowWaybillBox;  // follow the bottom edge
    QWidget* summaryBar = nullptr;          // 状态条_本批概览, under the quick filters
    // The width the label column takes from the last-record column while it is shown.
    std::function<int()> labelWidth = {};
};

// The last-record column's width for lists `extraWidth` wider than designed: it takes the
// extra width, and never falls below its designed width.
int recordColumnWidth(int extraWidth);
// The same while the label column, `labelWidth` wide, is shown beside it: the record column
// gives up that width, down to kNarrowestRecordColumn.
inline constexpr int kNarrowestRecordColumn = 150;
int recordColumnWidth(int extraWidth, int labelWidth);

// The controls' rectangles for a window of `size`, from their rectangles in the design
// (design_rects.h) at the design size.
struct StretchedRects {
    QRect frame, pages, lists, statusLine, exportProgress, versionNotice, summaryBar;
};
StretchedRects stretchedRects(QSize size);

class WindowStretch : public QObject {
    Q_OBJECT

public:
    WindowStretch(QWidget& window, StretchingControls controls);

    // Puts the controls where stretchedRects puts them for the window's current size.
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    StretchingControls controls_;
    QRect waybillBoxDesign_;
    std::vector<QRect> belowDesign_;
};

}  // namespace tarnelo
