/*
 * Fills a plain-text box with a long text one slice per event-loop turn: fill resets the state and
 * undo, and each fillSlice appends the next piece and schedules itself again until the text is
 * used up, then restores undo and runs the callback.
 */
#include "shell/list_file/waybill_box_filler.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <utility>

namespace tarnelo {

WaybillBoxFiller::WaybillBoxFiller(QPlainTextEdit& box, QObject* parent)
    : QObject(parent), box_(box) {}

void WaybillBoxFiller::fill(QString text, std::function<void()> done) {
    text_ = std::move(text);
    position_ = 0;
    done_ = std::move(done);
    filling_ = true;
    box_.document()->setUndoRedoEnabled(false);  // loading is no edit to undo
    box_.document()->clear();
    fillSlice();
}

void WaybillBoxFiller::fillSlice() {
    qsizetype end = text_.size();
    if (end - position_ > kSliceCharacters) {
        // A slice runs to the first line break at or after 32768 characters; a text with none left
        // goes in whole.
        const qsizetype lineEnd = text_.indexOf(QLatin1Char('\n'), position_ + kSliceCharacters);
        end = lineEnd < 0 ? text_.size() : lineEnd + 1;
    }
    QTextCursor cursor(box_.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringView(text_).mid(position_, end - position_).toString());
    position_ = end;
    if (position_ < text_.size()) {
        // A zero-delay timer gives the event loop a turn between slices.
        QTimer::singleShot(0, this, &WaybillBoxFiller::fillSlice);
        return;
    }
    text_.clear();
    box_.document()->setUndoRedoEnabled(true);
    filling_ = false;
    if (done_) {
        // Taken out before the call, so a fill started inside the callback keeps its own callback.
        std::exchange(done_, nullptr)();
    }
}

}  // namespace tarnelo
