#pragma once
// Puts a long waybill list into the input box a slice per turn of the event loop, so that a
// list of millions of lines never freezes the window (one setPlainText of 50 MB blocks it
// for tens of seconds). Slices end at line breaks; the box keeps no undo step of them.

#include <QObject>
#include <QString>
#include <functional>

class QPlainTextEdit;

namespace tarnelo {

class WaybillBoxFiller : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kSliceCharacters = 32 * 1024;

    explicit WaybillBoxFiller(QPlainTextEdit& box, QObject* parent = nullptr);

    // Replaces the box's text with `text`, slice by slice; `done` runs on the window thread
    // after the last slice.
    void fill(QString text, std::function<void()> done);
    bool filling() const { return filling_; }

private:
    void fillSlice();

    QPlainTextEdit& box_;
    QString text_;
    qsizetype position_ = 0;
    std::function<void()> done_;
    bool filling_ = false;
};

}  // namespace tarnelo
