#include "shell/results_view/clipboard_table.h"

#include <QMimeData>
#include <QStringList>

namespace tarnelo {

namespace {

QString cellText(const std::string& cell) {
    QString text = QString::fromStdString(cell);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString quotedForSpreadsheet(const QString& cell) {
    if (!cell.contains(QLatin1Char('\t')) && !cell.contains(QLatin1Char('\n')) &&
        !cell.contains(QLatin1Char('"'))) {
        return cell;
    }
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

QString rowsAsTabSeparatedText(const std::vector<ResultRow>& rows) {
    QStringList lines;
    for (const ResultRow& row : rows) {
        QStringList cells;
        for (const std::string& cell : row.cells) {
            cells << quotedForSpreadsheet(cellText(cell));
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

QString rowsAsHtmlTable(const std::vector<ResultRow>& rows) {
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>");
    for (const ResultRow& row : rows) {
        html += QStringLiteral("<tr>");
        for (const std::string& cell : row.cells) {
            QString escaped = cellText(cell).toHtmlEscaped();
            escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            html += QStringLiteral("<td>") + escaped + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

QMimeData* rowsClipboardData(const std::vector<ResultRow>& rows) {
    auto* data = new QMimeData;
    data->setText(rowsAsTabSeparatedText(rows));
    data->setHtml(rowsAsHtmlTable(rows));
    return data;
}

}  // namespace tarnelo
