#pragma once
// WindowStacking: which of our windows is in front. The reminder window stays above the
// main window, even when both are always on top, and every dialog of ours (message boxes,
// the save, open and colour dialogs) and every window the main window owns (the filter
// window) opens above both.

#include <QObject>
#include <QPointer>

class QWidget;

namespace tarnelo {

class WindowStacking : public QObject {
    Q_OBJECT

public:
    // Both windows outlive this object or are watched by it.
    WindowStacking(QWidget& mainWindow, QWidget& reminder);
    ~WindowStacking() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void raiseReminder();

    QPointer<QWidget> mainWindow_;
    QPointer<QWidget> reminder_;
};

}  // namespace tarnelo
