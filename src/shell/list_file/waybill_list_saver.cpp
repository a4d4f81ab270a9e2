#include "shell/list_file/waybill_list_saver.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace tarnelo {

WaybillListSaver::WaybillListSaver(WaybillListFile file, std::function<QString()> currentText,
                                   QObject* parent)
    : QObject(parent), file_(std::move(file)), currentText_(std::move(currentText)) {
    delay_.setSingleShot(true);
    delay_.setInterval(kSaveDelayMs);
    connect(&delay_, &QTimer::timeout, this, &WaybillListSaver::saveNow);
    worker_ = std::thread([this] { workerLoop(); });
}

WaybillListSaver::~WaybillListSaver() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();  // the loop writes what is pending before it ends
}

WaybillListRead WaybillListSaver::readAtStart(QString* message) {
    file_.removeLeftoverTemporaries();
    WaybillListRead read = file_.read();
    const QString name = QDir::toNativeSeparators(file_.path());
    std::lock_guard lock(mutex_);
    switch (read.state) {
        case WaybillListRead::State::ReadUnfaithfully:
            guard_ = Guard::BackUpFirst;
            backUpNote_ = QStringLiteral("无法原样读取");
            if (message != nullptr) {
                *message = QStringLiteral("%1 含有无法识别的内容，保存前将先把原文件备份为 .bak")
                               .arg(name);
            }
            break;
        case WaybillListRead::State::ReadByGuess:
            // Read as GB18030, the file's own encoding, a save writes back the very bytes
            // it read (a wrong guess loses nothing); read as UTF-8, a save turns it into
            // GB18030, so the original is kept first.
            if (read.encoding == QLatin1StringView("GB18030")) {
                guard_ = Guard::None;
                if (message != nullptr) {
                    *message = QStringLiteral(
                                   "%1 既可按 GB18030 也可按 UTF-8 读取，已按较像单号"
                                   "列表的 GB18030 读取")
                                   .arg(name);
                }
            } else {
                guard_ = Guard::BackUpFirst;
                backUpNote_ = QStringLiteral("是按推断的 %1 读取的").arg(read.encoding);
                if (message != nullptr) {
                    *message = QStringLiteral(
                                   "%1 既可按 GB18030 也可按 UTF-8 读取，已按较像单号"
                                   "列表的 %2 读取；保存时将改存为 GB18030，保存前"
                                   "先把原文件备份为 .bak")
                                   .arg(name, read.encoding);
                }
            }
            break;
        case WaybillListRead::State::Unopenable:
            guard_ = Guard::RefuseUntilReadable;
            if (message != nullptr) {
                *message = QStringLiteral("无法打开 %1（%2），在能读取之前不会保存快递单号")
                               .arg(name, read.error);
            }
            break;
        case WaybillListRead::State::Missing:
        case WaybillListRead::State::Read:
            guard_ = Guard::None;
            break;
    }
    return read;
}

void WaybillListSaver::textEdited() {
    delay_.start();
}

void WaybillListSaver::saveNow() {
    delay_.stop();
    enqueue(currentText_());
}

void WaybillListSaver::finish() {
    if (delay_.isActive()) {
        saveNow();
    }
    waitUntilIdle();
}

void WaybillListSaver::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_ && !busy_; });
}

void WaybillListSaver::enqueue(QString text) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(text);
    }
    changed_.notify_all();
}

void WaybillListSaver::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) {
            return;  // stopping, nothing left to write
        }
        QString text = std::move(*pending_);
        pending_.reset();
        busy_ = true;
        lock.unlock();
        try {
            text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            write(text);
        } catch (const std::exception& e) {
            // Nothing may escape into the event loop; the old file stays.
            report(QStringLiteral("快递单号未能保存（%1），文件仍是上次保存的内容")
                       .arg(QString::fromLocal8Bit(e.what())));
        }
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

void WaybillListSaver::write(const QString& text) {
    const QString name = QDir::toNativeSeparators(file_.path());
    if (guard_ == Guard::RefuseUntilReadable) {
        const WaybillListRead read = file_.read();
        if (read.state == WaybillListRead::State::Unopenable) {
            report(QStringLiteral("无法打开 %1（%2），为免覆盖它，快递单号未保存")
                       .arg(name, read.error));
            return;
        }
        // Readable now, but its content was never shown: keep a copy of it.
        guard_ = read.state == WaybillListRead::State::Missing ? Guard::None : Guard::BackUpFirst;
        backUpNote_ = QStringLiteral("无法原样读取");
    }
    if (guard_ == Guard::BackUpFirst) {
        QString error;
        const QString copy = file_.backUp(&error);
        if (copy.isEmpty()) {
            report(QStringLiteral("未能备份 %1（%2），为免丢失原内容，快递单号未保存")
                       .arg(name, error));
            return;
        }
        guard_ = Guard::None;
        report(QStringLiteral("%1 %2，原文件已备份为 %3")
                   .arg(name, backUpNote_, QFileInfo(copy).fileName()));
    }
    QString error;
    if (!file_.save(text, &error)) {
        report(
            QStringLiteral("快递单号未能保存到 %1（%2），文件仍是上次保存的内容").arg(name, error));
    }
}

void WaybillListSaver::report(const QString& text) {
    QMetaObject::invokeMethod(
        this, [this, text] { emit statusMessage(text); }, Qt::QueuedConnection);
}

}  // namespace tarnelo
