/*
 * Paints result cells itself and caches the expensive parts. paint lets the style draw the
 * background and selection with the text removed, then draws the text from laidOut. laidOut keeps
 * one elided, prepared QStaticText per width and text, and clears itself when the font changes or
 * it grows past kMostTexts. sizeHint caches plain text-only cells by font and text and measures
 * all other cells each time. Both caches live in mutable members because these overrides are
 * const.
 */
#include "shell/results_view/results_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace tarnelo {

namespace {

// Enough for several screens of rows; the cache starts over beyond it.
constexpr qsizetype kMostTexts = 20000;

}  // namespace

const QStaticText& ResultsDelegate::laidOut(const QString& text, int width,
                                            const QFont& font) const {
    // One font at a time: a font change makes every kept layout stale, so all are dropped rather
    // than keyed by font.
    if (font != cachedFont_ || texts_.size() > kMostTexts) {
        texts_.clear();
        cachedFont_ = font;
    }
    // The 0x1F separator keeps width and text apart in the key, so width 12 with "3x" differs from
    // width 123 with "x".
    const QString key = QString::number(width) + QChar(0x1F) + text;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        // One line as the list shows it; service texts are never read as markup.
        QString line = text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Line breaks become spaces before eliding, so a two-line service text shows as one line
        // cut with "…" at the column width.
        QStaticText laid(QFontMetrics(font).elidedText(line, Qt::ElideRight, width));
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), font);
        // The returned reference is used by paint before the next call, which may clear or grow
        // the hash.
        it = texts_.insert(key, laid);
    }
    return it.value();
}

QSize ResultsDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Text and font alone decide a plain cell's size; anything else is measured each time.
    constexpr auto kPlain = QStyleOptionViewItem::HasDisplay;
    if ((opt.features & ~QStyleOptionViewItem::ViewItemFeatures(kPlain)) != 0 ||
        index.data(Qt::SizeHintRole).isValid()) {
        return QStyledItemDelegate::sizeHint(option, index);
    }
    if (sizes_.size() > kMostTexts) {
        sizes_.clear();
    }
    // Width is not in the key, because a plain cell's hint depends only on its font and text.
    const QString key = opt.font.key() + QChar(0x1F) + opt.text;
    auto it = sizes_.find(key);
    if (it == sizes_.end()) {
        it = sizes_.insert(key, QStyledItemDelegate::sizeHint(option, index));
    }
    return it.value();
}

void ResultsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();

    // Background and selection as the style draws them; the text is ours.
    const QString text = opt.text;
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (text.isEmpty()) {
        return;
    }
    // The style's focus-frame margin plus one pixel on each side. A column narrower than both
    // margins gets no text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = opt.rect.adjusted(margin, 0, -margin, 0);
    if (area.width() <= 0) {
        return;
    }
    const QStaticText& laid = laidOut(text, area.width(), opt.font);
    // Disabled takes precedence over active/inactive, so a disabled list's text uses the Disabled
    // group even when its window is focused.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    const QPalette::ColorRole role =
        (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, role));
    painter->setClipRect(area, Qt::IntersectClip);
    // Centres the text vertically: in a 20-pixel-high area with 14-pixel text, top is area.top() +
    // 3.
    const qreal top = area.top() + (area.height() - laid.size().height()) / 2.0;
    painter->drawStaticText(QPointF(area.left(), top), laid);
    painter->restore();
}

}  // namespace tarnelo
