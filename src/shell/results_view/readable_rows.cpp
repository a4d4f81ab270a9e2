/*
 * Keeps result rows readable on a light list base regardless of the skin. makeListReadable gives a
 * list a translucent white base, black text and a ReadableRowDelegate. For each row colour, the
 * delegate finds a colour darkened in 10% steps until its WCAG contrast against the darkest
 * possible base reaches kReadableContrast, and it remembers the result per colour.
 */
#include "shell/results_view/readable_rows.h"

#include <QHeaderView>
#include <QTreeView>
#include <cmath>

#include "shell/skin/skin_engine.h"

namespace tarnelo {

namespace {

// Converts one 0–255 sRGB channel to linear light, as the WCAG relative-luminance formula
// requires.
double channel(double value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) +
           0.0722 * channel(colour.blue());
}

// The darkest base the list can show: white at kListBaseOpacity over black.
QColor darkestBase() {
    return QColor(kListBaseOpacity, kListBaseOpacity, kListBaseOpacity);
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Worked example with red (255,0,0) against (235,235,235): the ratio is 3.35, then 4.07 after one
// step at 229, then 4.86 at 206, so (206,0,0) is returned. Twenty steps at most, and integer
// truncation reaches black well before that.
QColor readableTextColour(const QColor& text, const QColor& base) {
    QColor colour = text;
    for (int step = 0; step < 20 && contrastRatio(colour, base) < kReadableContrast; ++step) {
        colour = QColor(colour.red() * 9 / 10, colour.green() * 9 / 10, colour.blue() * 9 / 10);
    }
    return colour;
}

ReadableRowDelegate::ReadableRowDelegate(QColor base, QObject* parent)
    : ResultsDelegate(parent), base_(base) {}

void ReadableRowDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const {
    ResultsDelegate::initStyleOption(option, index);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.canConvert<QColor>()) {
        const QColor wanted = foreground.value<QColor>();
        // Keyed by rgba, so one darkening computation serves every cell of the same colour.
        auto it = readable_.constFind(wanted.rgba());
        if (it == readable_.cend()) {
            it = readable_.insert(wanted.rgba(), readableTextColour(wanted, base_));
        }
        option->palette.setColor(QPalette::Text, it.value());
    }
}

void makeListReadable(QTreeView* list, SkinEngine& skin) {
    // Black text on this base, and on the header, is dark enough at every opacity shown.
    skin.setControlBase(list, QColor(255, 255, 255, kListBaseOpacity));
    skin.setControlTextColour(list, QColor(Qt::black));
    skin.setControlTextColour(list->header(), QColor(Qt::black));
    list->setItemDelegate(new ReadableRowDelegate(darkestBase(), list));
}

}  // namespace tarnelo
