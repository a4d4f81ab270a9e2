#pragma once
// WindowStretch: when the main window is resized or maximised, the results lists and the
// status line (with the export progress bar and the new-version notice beside it) take
// the extra width and height; every other control keeps its designed place.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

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
    QWidget* versionNotice = nullptr;  // 透明标签_下载新版本
};

// The controls' rectangles for a window of `size`, from their designed rectangles at the
// designed size.
struct StretchedRects {
    QRect frame, pages, lists, statusLine, exportProgress, versionNotice;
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
};

}  // namespace tarnelo
