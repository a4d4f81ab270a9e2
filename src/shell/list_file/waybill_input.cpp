/*
 * Plain text rules for the waybill box: the placeholder texts, which texts clear on focus or block
 * a query, and line-break conversions between box and file.
 */
#include "shell/list_file/waybill_input.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace tarnelo {

QString waybillDesignText() {
    return QStringLiteral(
        "请将要查询的快递单号填到这里\n比如：\n100305261799\n801036386992\n3100372150454");
}

QString waybillLostFocusText() {
    return QStringLiteral(
        "请将要查询的快递单号填到这里\n\n比如：\n100305261799\n8010363810002\n3100372150454");
}

QString waybillTextOnFocusIn(const QString& text) {
    // Any text containing these markers counts as a placeholder, even a list someone typed around
    // them, and is cleared.
    if (text.contains(QStringLiteral("请将要")) || text.contains(QStringLiteral("涉及多个单号"))) {
        return {};
    }
    return text;
}

bool waybillTextRefused(const QString& text) {
    // Any text containing 比如 is refused too, not only the placeholders.
    return text.isEmpty() || text.contains(QStringLiteral("请将要")) ||
           text.contains(QStringLiteral("比如"));
}

QString toFileLineBreaks(const QString& boxText) {
    QString text = boxText;
    // Folding "\r\n" first keeps existing Windows breaks from becoming "\r\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

QString toBoxLineBreaks(const QString& fileText) {
    QString text = fileText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString waybillBoxText(const QPlainTextEdit& box) {
    QString text = box.document()->toRawText();
    // The raw text separates blocks with U+2029 and soft breaks with U+2028; both become "\n"
    // here.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

}  // namespace tarnelo
