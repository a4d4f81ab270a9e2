/*
 * Finds, reads and writes the waybill list file: the folder is chosen between the program's own
 * and the user's data folder, load hands the bytes to decodeListText and turns the line breaks
 * into the box's form, and save reverses that, encoding to GB18030 with file line breaks and
 * writing through QSaveFile so the old file stays until the new one is complete.
 */
#include "shell/waybill_list_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <string_view>

#include "net/gb18030_codec.h"
#include "net/list_text.h"
#include "shell/waybill_input.h"

namespace tarnelo {

QString chooseWaybillListFolder(const QString& programFolder, const QString& dataFolder) {
    const QFileInfo program(programFolder);
    // An empty programFolder is rejected outright; a folder that is missing, not a directory or
    // not writable also falls back to dataFolder.
    if (!programFolder.isEmpty() && program.isDir() && program.isWritable()) {
        return programFolder;
    }
    return dataFolder;
}

QString defaultWaybillListPath() {
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString folder =
        chooseWaybillListFolder(QCoreApplication::applicationDirPath(), dataFolder);
    return QDir(folder).filePath(QString::fromUtf8(kWaybillListFileName));
}

QString WaybillListFile::load() const {
    QFile file(path_);
    // A missing file and a file that cannot be opened both give an empty text, so the caller
    // cannot tell them apart.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    // The view spans all bytes read, by count rather than up to a terminator.
    const std::string_view content(bytes.constData(), static_cast<size_t>(bytes.size()));
    return toBoxLineBreaks(QString::fromStdString(decodeListText(content).text));
}

bool WaybillListFile::save(const QString& boxText, QString* error) const {
    const std::string bytes = encodeGb18030(toFileLineBreaks(boxText).toStdString());
    const QFileInfo info(path_);
    // mkpath's result is not checked; a folder that cannot be made shows up as the open failure
    // below.
    QDir().mkpath(info.absolutePath());

    // Unbuffered, so that a short write (disk full, quota) shows in write()'s count: a
    // buffered QSaveFile can lose that failure and still commit a truncated file.
    QSaveFile file(path_);
    const auto size = static_cast<qint64>(bytes.size());
    // Each step runs only when the one before succeeded, and commit() comes last, so the target is
    // replaced only once the temporary file holds every byte.
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                    file.write(bytes.data(), size) == size && file.size() == size && file.commit();
    // When Qt reports no error although the write came up short, a fixed message about an
    // incomplete write takes the place of errorString().
    if (!ok) {
        if (error != nullptr) {
            *error = file.error() != QFileDevice::NoError ? file.errorString()
                                                          : QStringLiteral("写入不完整");
        }
        file.cancelWriting();  // the temporary file goes, the old file stays
    }
    return ok;
}

}  // namespace tarnelo
