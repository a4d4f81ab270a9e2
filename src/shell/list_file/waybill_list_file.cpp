/*
 * Locates, reads, saves and backs up the waybill list file. The folder is chosen by actually
 * creating a probe file beside the program. Reading decodes the bytes through decodeListText and
 * reports in the state how faithful the result is; saving encodes to GB18030 with "\r\n" breaks
 * and writes through writeFileAtomically. Backups never overwrite an existing file, and leftover
 * temporaries from interrupted saves are cleaned up through the shared temporary-file helpers.
 */
#include "shell/list_file/waybill_list_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <string_view>

#include "net/gb18030_codec.h"
#include "net/list_text.h"
#include "results/durable_write.h"
#include "results/temporary_files.h"
#include "shell/list_file/waybill_input.h"

namespace tarnelo {
namespace {

std::filesystem::path filePath(const QString& path) {
    // Through UTF-16 so non-ASCII paths such as 快递单号.txt reach the file system intact.
    return std::filesystem::path(path.toStdU16String());
}

}  // namespace

QString chooseWaybillListFolder(const QString& programFolder, const QString& dataFolder) {
    // An empty or non-folder program path goes straight to the data folder without a probe.
    if (programFolder.isEmpty() || !QFileInfo(programFolder).isDir()) {
        return dataFolder;
    }
    // Under one of our temporary names, so that a probe left by a killed start is cleaned
    // up like any other leftover.
    const std::filesystem::path probePath = unusedTemporaryPath(
        filePath(QDir(programFolder).filePath(QString::fromUtf8(kWaybillListFileName))));
    QFile probe(QString::fromStdU16String(probePath.u16string()));
    // NewOnly refuses an existing file, so the probe never touches one already there.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return dataFolder;
    }
    probe.close();
    probe.remove();
    return programFolder;
}

QString defaultWaybillListPath() {
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString folder =
        chooseWaybillListFolder(QCoreApplication::applicationDirPath(), dataFolder);
    return QDir(folder).filePath(QString::fromUtf8(kWaybillListFileName));
}

WaybillListRead WaybillListFile::read() const {
    WaybillListRead result;
    QFile file(path_);
    // A missing file leaves the default result: state Missing, empty text.
    if (!file.exists()) {
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.state = WaybillListRead::State::Unopenable;
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    // A read can fail after a successful open; that also counts as Unopenable.
    if (file.error() != QFileDevice::NoError) {
        result.state = WaybillListRead::State::Unopenable;
        result.error = file.errorString();
        return result;
    }
    const ListText decoded =
        decodeListText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    // Unfaithful wins over guessed: bytes that were both guessed and not faithful report
    // ReadUnfaithfully.
    result.state = !decoded.faithful ? WaybillListRead::State::ReadUnfaithfully
                   : decoded.guessed ? WaybillListRead::State::ReadByGuess
                                     : WaybillListRead::State::Read;
    result.encoding = QString::fromLatin1(listEncodingName(decoded.encoding));
    result.text = toBoxLineBreaks(QString::fromStdString(decoded.text));
    return result;
}

bool WaybillListFile::save(const QString& boxText, QString* error) const {
    // The box text goes in as UTF-8 with "\r\n" breaks and comes out as GB18030 bytes.
    const std::string bytes = encodeGb18030(toFileLineBreaks(boxText).toStdString());
    FileWriteError failure;
    // An empty return from the writer means the write succeeded.
    if (writeFileAtomically(filePath(path_), bytes, &failure).empty()) {
        return true;
    }
    if (error != nullptr) {
        const std::string reason = writeFailureText(failure);
        *error = reason.empty() ? QStringLiteral("写入不完整") : QString::fromStdString(reason);
    }
    return false;
}

QString WaybillListFile::backUp(QString* error) const {
    const QFileInfo info(path_);
    const QDir folder = info.absoluteDir();
    QString copy = folder.filePath(info.fileName() + QStringLiteral(".bak"));
    // A time-stamped name replaces the plain one only when the plain .bak already exists.
    if (QFile::exists(copy)) {
        const QString stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        copy = folder.filePath(info.completeBaseName() + QLatin1Char('-') + stamp +
                               QLatin1Char('.') + info.suffix() + QStringLiteral(".bak"));
    }
    QFile original(path_);
    // The stamped name may exist as well, for two backups in one second; then nothing is copied,
    // and the error names the existing copy.
    if (QFile::exists(copy) || !original.copy(copy)) {
        if (error != nullptr) {
            *error =
                QFile::exists(copy) ? QStringLiteral("备份文件已存在") : original.errorString();
        }
        return {};
    }
    return copy;
}

void WaybillListFile::removeLeftoverTemporaries() const {
    // Cleans the folder holding the list file, whichever folder chooseWaybillListFolder picked.
    tarnelo::removeLeftoverTemporaries(filePath(QFileInfo(path_).absolutePath()));
}

}  // namespace tarnelo
