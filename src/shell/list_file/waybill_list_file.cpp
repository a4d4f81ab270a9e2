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
#include "shell/list_file/waybill_input.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>

#include <cstdio>
#endif

namespace tarnelo {
namespace {

// Temporary files of a save are named <file>.~<process id>.tmp, so that the next start
// can tell them from anything else in the folder.
constexpr QLatin1StringView kTemporaryMark(".~");
constexpr QLatin1StringView kTemporarySuffix(".tmp");

QString temporaryPathFor(const QString& path) {
    return path + kTemporaryMark + QString::number(QCoreApplication::applicationPid()) +
           kTemporarySuffix;
}

bool flushToDisk(QFile& file) {
    if (!file.flush()) {
        return false;
    }
#ifdef _WIN32
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool replaceFile(const QString& from, const QString& to) {
#ifdef _WIN32
    return MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

}  // namespace

QString chooseWaybillListFolder(const QString& programFolder, const QString& dataFolder) {
    if (programFolder.isEmpty() || !QFileInfo(programFolder).isDir()) {
        return dataFolder;
    }
    QFile probe(
        QDir(programFolder)
            .filePath(
                QStringLiteral(".tarnelo-write-test-%1").arg(QCoreApplication::applicationPid())));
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
    if (!file.exists()) {
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.state = WaybillListRead::State::Unopenable;
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.state = WaybillListRead::State::Unopenable;
        result.error = file.errorString();
        return result;
    }
    const ListText decoded =
        decodeListText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    result.state = !decoded.faithful ? WaybillListRead::State::ReadUnfaithfully
                   : decoded.guessed ? WaybillListRead::State::ReadByGuess
                                     : WaybillListRead::State::Read;
    result.encoding = QString::fromLatin1(listEncodingName(decoded.encoding));
    result.text = toBoxLineBreaks(QString::fromStdString(decoded.text));
    return result;
}

bool WaybillListFile::save(const QString& boxText, QString* error) const {
    const std::string bytes = encodeGb18030(toFileLineBreaks(boxText).toStdString());
    const QFileInfo info(path_);
    QDir().mkpath(info.absolutePath());

    // Unbuffered, so that a short write (disk full, quota) shows in write()'s count.
    const QString temporary = temporaryPathFor(path_);
    QFile file(temporary);
    const auto size = static_cast<qint64>(bytes.size());
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) &&
              file.write(bytes.data(), size) == size && flushToDisk(file);
    QString reason =
        file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("写入不完整");
    file.close();
    if (ok && !replaceFile(temporary, path_)) {
        ok = false;
        reason = QStringLiteral("无法替换原文件");
    }
    if (!ok) {
        QFile::remove(temporary);  // the temporary file goes, the old file stays
        if (error != nullptr) {
            *error = reason;
        }
    }
    return ok;
}

QString WaybillListFile::backUp(QString* error) const {
    const QFileInfo info(path_);
    const QDir folder = info.absoluteDir();
    QString copy = folder.filePath(info.fileName() + QStringLiteral(".bak"));
    if (QFile::exists(copy)) {
        const QString stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        copy = folder.filePath(info.completeBaseName() + QLatin1Char('-') + stamp +
                               QLatin1Char('.') + info.suffix() + QStringLiteral(".bak"));
    }
    QFile original(path_);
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
    const QFileInfo info(path_);
    const QString prefix = info.fileName() + kTemporaryMark;
    const QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList({prefix + QStringLiteral("*") + kTemporarySuffix},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString pid =
            name.mid(prefix.size(), name.size() - prefix.size() - kTemporarySuffix.size());
        bool isNumber = false;
        pid.toLongLong(&isNumber);
        if (isNumber) {
            QFile::remove(folder.filePath(name));
        }
    }
}

}  // namespace tarnelo
