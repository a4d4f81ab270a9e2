/*
 * Loads the program's built-in icons and pictures from the paths in artwork_path. Each call reads
 * afresh, with nothing cached between calls. A failed load gives a null or empty object instead of
 * an error.
 */
#include "shell/skin/artwork.h"

#include <QFile>
#include <QImageReader>

namespace tarnelo {

namespace {

QString resource(const char* path) {
    return QString::fromLatin1(path);
}

}  // namespace

QIcon trayIconNormal() {
    return QIcon(resource(artwork_path::kTrayIconNormal));
}

QIcon trayIconBlink() {
    return QIcon(resource(artwork_path::kTrayIconBlink));
}

QVector<QPixmap> progressFrames() {
    QVector<QPixmap> frames;
    QImageReader reader(resource(artwork_path::kProgressAnimation));
    // The reader hands out every frame whole, with the previous ones already applied.
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
        frames.push_back(QPixmap::fromImage(frame));
    }
    return frames;
}

QPixmap backgroundPicture() {
    return QPixmap(resource(artwork_path::kBackground));
}

QByteArray backgroundPictureBytes() {
    QFile file(resource(artwork_path::kBackground));
    // A file that does not open gives an empty array. AppearanceSettings::restoreBackground hands
    // these bytes to the skin.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QPixmap queryPageButtonPicture() {
    return QPixmap(resource(artwork_path::kQueryPageButton));
}

QPixmap settingsPageButtonPicture() {
    return QPixmap(resource(artwork_path::kSettingsPageButton));
}

QPixmap tutorialPageButtonPicture() {
    return QPixmap(resource(artwork_path::kTutorialPageButton));
}

QIcon programIcon() {
    QIcon icon;
    // Adds one file per size, ":/artwork/tarnelo-16.png" through ":/artwork/tarnelo-256.png", each
    // registered at its own pixel size.
    for (int size : {16, 32, 48, 64, 256}) {
        icon.addFile(QStringLiteral(":/artwork/tarnelo-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace tarnelo
