#pragma once
// The rules of the waybill input box 编辑框_单号: its placeholder texts and what a query
// refuses. Texts use "\n" between lines, as the edit box holds them.

#include <QString>

class QPlainTextEdit;

namespace tarnelo {

// Shown until start-up replaces it with the list file's content.
QString waybillDesignText();
// The example the empty box shows greyed (its placeholder).
QString waybillLostFocusText();

// The box's text after it gets the focus: a placeholder is cleared.
QString waybillTextOnFocusIn(const QString& text);

// True when a query must not start: the box is empty or still holds a placeholder.
bool waybillTextRefused(const QString& text);

// The box's text as typed: every paragraph and line separator a "\n", and no-break spaces
// kept (toPlainText() would make them plain spaces).
QString waybillBoxText(const QPlainTextEdit& box);

// Line breaks of the edit box ("\n") and of the list file ("\r\n").
QString toFileLineBreaks(const QString& boxText);
QString toBoxLineBreaks(const QString& fileText);

}  // namespace tarnelo
