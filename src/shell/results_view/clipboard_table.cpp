/*
 * Turns result rows into clipboard content in two formats, tab-separated text and an HTML table.
 * Both go through copiedCells, so they hold the same cells in the same order, and through
 * cellText, which turns "\r\n" and a lone "\r" into "\n". Whether a label cell is added is decided
 * once per call by anyLabelled over all the rows, so every line gets the same number of cells.
 */
#include "shell/results_view/clipboard_table.h"

#include <QMimeData>
#include <QStringList>
#include <algorithm>

namespace tarnelo {

namespace {

QString cellText(const std::string& cell) {
    QString text = QString::fromStdString(cell);
    // "\r\n" must be replaced before a lone "\r"; in the other order "a\r\nb" would become
    // "a\n\nb", two line breaks instead of one.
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
    // Example: the cell say "hi" becomes "say ""hi""", inside outer quotes.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool anyLabelled(const std::vector<ResultRow>& rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [](const ResultRow& row) { return !row.label.empty(); });
}

// The row's cells as copied: the seven, with the label after the number when asked.
std::vector<const std::string*> copiedCells(const ResultRow& row, bool labelled) {
    // The pointers refer into `row`, so they are only valid while that row lives; both callers use
    // them at once.
    std::vector<const std::string*> cells;
    for (std::size_t column = 0; column < row.cells.size(); ++column) {
        cells.push_back(&row.cells[column]);
        if (labelled && column == kColumnNumber) {
            cells.push_back(&row.label);
        }
    }
    return cells;
}

}  // namespace

QString rowsAsTabSeparatedText(const std::vector<ResultRow>& rows) {
    const bool labelled = anyLabelled(rows);
    QStringList lines;
    for (const ResultRow& row : rows) {
        QStringList cells;
        for (const std::string* cell : copiedCells(row, labelled)) {
            cells << quotedForSpreadsheet(cellText(*cell));
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

QString rowsAsHtmlTable(const std::vector<ResultRow>& rows) {
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table>");
    const bool labelled = anyLabelled(rows);
    for (const ResultRow& row : rows) {
        html += QStringLiteral("<tr>");
        for (const std::string* cell : copiedCells(row, labelled)) {
            QString escaped = cellText(*cell).toHtmlEscaped();
            // Escaping comes first so the inserted <br> tags are not escaped themselves.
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
