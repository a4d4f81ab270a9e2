#include "shell/list_file/waybill_list_saver.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace tarnelo {

WaybillListSaver::WaybillListSaver(WaybillListFile file, std::function<QString()> currentText,
                                   QObject* parent)
    : QObject(parent),
      file_(std::move(file)),
      currentText_(std::move(currentText)),
      worker_(QStringLiteral("list-saver")) {
    delay_.setSingleShot(true);
    delay_.setInterval(kSaveDelayMs);
    connect(&delay_, &QTimer::timeout, this, &WaybillListSaver::saveNow);
}

// The worker's destructor writes what is still pending before it ends.
WaybillListSaver::~WaybillListSaver() = default;

WaybillListRead WaybillListSaver::readAtStart(QString* message) {
    StartRead start = readFile();
    // The guard is the worker's: it takes it in order, before any save asked for later.
    worker_.post([this, guard = start.guard, note = start.backUpNote] {
        guard_ = guard;
        backUpNote_ = note;
    });
    if (message != nullptr && !start.message.isEmpty()) {
        *message = start.message;
    }
    return std::move(start.read);
}

void WaybillListSaver::readAtStartInBackground(QObject* receiver,
                                               std::function<void(WaybillListRead, QString)> done) {
    worker_.post(
        [this] {
            StartRead start = readFile();
            guard_ = start.guard;
            backUpNote_ = start.backUpNote;
            return start;
        },
        receiver,
        [done = std::move(done)](StartRead start) {
            done(std::move(start.read), std::move(start.message));
        });
}

WaybillListSaver::StartRead WaybillListSaver::readFile() const {
    file_.removeLeftoverTemporaries();
    StartRead start;
    start.read = file_.read();
    const WaybillListRead& read = start.read;
    const QString name = QDir::toNativeSeparators(file_.path());
    switch (read.state) {
        case WaybillListRead::State::ReadUnfaithfully:
            start.guard = Guard::BackUpFirst;
            start.backUpNote = QStringLiteral("无法原样读取");
            start.message =
                QStringLiteral("%1 含有无法识别的内容，保存前将先把原文件备份为 .bak").arg(name);
            break;
        case WaybillListRead::State::ReadByGuess:
            // Read as GB18030, the file's own encoding, a save writes back the very bytes
            // it read (a wrong guess loses nothing); read as UTF-8, a save turns it into
            // GB18030, so the original is kept first.
            if (read.encoding == QLatin1StringView("GB18030")) {
                start.guard = Guard::None;
                start.message = QStringLiteral(
                                    "%1 既可按 GB18030 也可按 UTF-8 读取，已按较像单号"
                                    "列表的 GB18030 读取")
                                    .arg(name);
            } else {
                start.guard = Guard::BackUpFirst;
                start.backUpNote = QStringLiteral("是按推断的 %1 读取的").arg(read.encoding);
                start.message = QStringLiteral(
                                    "%1 既可按 GB18030 也可按 UTF-8 读取，已按较像单号"
                                    "列表的 %2 读取；保存时将改存为 GB18030，保存前"
                                    "先把原文件备份为 .bak")
                                    .arg(name, read.encoding);
            }
            break;
        case WaybillListRead::State::Unopenable:
            start.guard = Guard::RefuseUntilReadable;
            start.message = QStringLiteral("无法打开 %1（%2），在能读取之前不会保存快递单号")
                                .arg(name, read.error);
            break;
        case WaybillListRead::State::Missing:
        case WaybillListRead::State::Read:
            start.guard = Guard::None;
            break;
    }
    return start;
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
    worker_.waitForPosted();
}

void WaybillListSaver::enqueue(QString text) {
    const quint64 save = ++newestSave_;
    // Status lines are told on the window thread; dropped if the saver is gone by then.
    worker_.post([this, save, text = std::move(text)] { return write(save, text); }, this,
                 [this](const QStringList& lines) {
                     for (const QString& line : lines) {
                         emit statusMessage(line);
                     }
                 });
}

QStringList WaybillListSaver::write(quint64 save, QString text) {
    if (save != newestSave_.load()) {
        return {};  // a newer text is queued behind this one: it is the one to write
    }
    QStringList lines;
    try {
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        writeGuarded(text, lines);
    } catch (const std::exception& e) {
        // Nothing may escape into the event loop; the old file stays.
        lines << QStringLiteral("快递单号未能保存（%1），文件仍是上次保存的内容")
                     .arg(QString::fromLocal8Bit(e.what()));
    }
    return lines;
}

void WaybillListSaver::writeGuarded(const QString& text, QStringList& lines) {
    const QString name = QDir::toNativeSeparators(file_.path());
    if (guard_ == Guard::RefuseUntilReadable) {
        const WaybillListRead read = file_.read();
        if (read.state == WaybillListRead::State::Unopenable) {
            lines << QStringLiteral("无法打开 %1（%2），为免覆盖它，快递单号未保存")
                         .arg(name, read.error);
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
            lines << QStringLiteral("未能备份 %1（%2），为免丢失原内容，快递单号未保存")
                         .arg(name, error);
            return;
        }
        guard_ = Guard::None;
        lines << QStringLiteral("%1 %2，原文件已备份为 %3")
                     .arg(name, backUpNote_, QFileInfo(copy).fileName());
    }
    QString error;
    if (!file_.save(text, &error)) {
        lines << QStringLiteral("快递单号未能保存到 %1（%2），文件仍是上次保存的内容")
                     .arg(name, error);
    }
}

}  // namespace tarnelo
