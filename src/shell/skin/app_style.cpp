/*
 * Sets the application's widget style to Fusion when the style factory can create it. It also sets
 * a 9-point font whose family list holds only the preferred CJK families that are installed, in
 * preference order.
 */
#include "shell/skin/app_style.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStyleFactory>

namespace tarnelo {

void applyAppStyle(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        app.setStyle(fusion);
    }
    // Preferred CJK faces first; the platform's fallback handles what is missing.
    const QStringList preferred = {
        QStringLiteral("Microsoft YaHei"),  QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
        QStringLiteral("PingFang SC"),      QStringLiteral("SimSun"),
    };
    const QStringList installed = QFontDatabase::families();
    QStringList families;
    for (const QString& family : preferred) {
        // The order of `preferred` is kept: if only Noto Sans CJK SC and SimSun are installed, the
        // list is those two in that order.
        if (installed.contains(family)) {
            families << family;
        }
    }
    QFont font = app.font();
    // With no match, the font keeps the application's default families; the point size is still
    // set to 9.
    if (!families.isEmpty()) {
        font.setFamilies(families);
    }
    font.setPointSize(9);
    app.setFont(font);
}

}  // namespace tarnelo
