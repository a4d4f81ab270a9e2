#pragma once
// Draws the cells of the results lists. Each cell's text is laid out once, cut to its column
// with "…", and kept (QStaticText), so repainting the visible rows while a run adds rows
// costs little: Qt's own delegate shapes every cell's text again on every repaint. Sizes
// are kept too: the view asks for the first row's on every batch of rows a run adds.

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace tarnelo {

class ResultsDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The laid-out text of a cell of this width, in this font.
    const QStaticText& laidOut(const QString& text, int width, const QFont& font) const;

    mutable QHash<QString, QStaticText> texts_;
    mutable QFont cachedFont_;
    mutable QHash<QString, QSize> sizes_;
};

}  // namespace tarnelo
