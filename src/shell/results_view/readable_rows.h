#pragma once
// Result rows readable over any background: the lists draw their rows over a light, mostly
// opaque base of their own whatever the skin's background is, and a row colour too light
// for that base (the pure red of out-for-delivery rows) is drawn darkened just enough to
// reach a contrast of 4.5 : 1. The rows' own colours are left as they are.

#include <QColor>
#include <QHash>

#include "shell/results_view/results_delegate.h"

class QTreeView;

namespace tarnelo {

class SkinEngine;

// The lists' base: white at this opacity over whatever lies behind.
inline constexpr int kListBaseOpacity = 235;
inline constexpr double kReadableContrast = 4.5;

// The WCAG contrast ratio of two opaque colours (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);

// `text`, or the darkest needed step towards black of it, so that it has at least 4.5 : 1
// against `base`.
QColor readableTextColour(const QColor& text, const QColor& base);

// Paints a row's text in its readable colour against the given base, with the results
// lists' own laid-out texts.
class ReadableRowDelegate : public ResultsDelegate {
public:
    ReadableRowDelegate(QColor base, QObject* parent);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QColor base_;
    // Every cell of a repaint asks; the rows have only a few colours.
    mutable QHash<QRgb, QColor> readable_;
};

// Gives a results list its own light base, dark text and the readable row colours.
void makeListReadable(QTreeView* list, SkinEngine& skin);

}  // namespace tarnelo
