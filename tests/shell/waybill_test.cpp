// The waybill input box's placeholder rules and the list file 快递单号.txt: GBK with "\r\n"
// on disk, UTF-8 and UTF-16 with BOM accepted on reading, replaced atomically on a worker
// thread, never lost by a failed write or an unreadable file.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "net/gb18030_codec.h"
#include "shell/list_file/waybill_input.h"
#include "shell/list_file/waybill_list_file.h"
#include "shell/list_file/waybill_list_saver.h"
#include "shell_test_support.h"

using namespace tarnelo;

namespace {

// Returns the marker "<missing>" when the file cannot be opened. A file that was never written
// then fails the comparison even where the expected bytes are empty, as in the "empty" save row.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QVERIFY and QCOMPARE inside a helper return from the helper only. The failure is still recorded,
// but the calling test goes on with its next step.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

// Each slot is one test case. A slot ending in _data fills a table, and QFETCH reads each row back
// in the slot of the same name without the suffix.
class WaybillTest : public QObject {
    Q_OBJECT

private slots:
    // Focus-in clears the two placeholders and an older one-line hint. 比如 on its own is kept,
    // unlike the refusal check below, which turns away any line carrying 比如.
    void focusInClearsPlaceholders_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::newRow("design placeholder") << waybillDesignText() << "";
        QTest::newRow("lost-focus placeholder") << waybillLostFocusText() << "";
        QTest::newRow("old multi-number hint") << "涉及多个单号请分行"
                                               << "";
        QTest::newRow("numbers stay") << "100305261799\n801036386992"
                                      << "100305261799\n801036386992";
        QTest::newRow("比如 alone stays") << "比如"
                                          << "比如";
    }
    void focusInClearsPlaceholders() {
        QFETCH(QString, text);
        QFETCH(QString, after);
        QCOMPARE(waybillTextOnFocusIn(text), after);
    }

    // Decides from the box's text whether a query may start.
    void queryRefusesEmptyOrPlaceholderText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("design placeholder") << waybillDesignText() << true;
        QTest::newRow("lost-focus placeholder") << waybillLostFocusText() << true;
        QTest::newRow("a line with 比如") << "比如：123" << true;
        QTest::newRow("numbers") << "100305261799\n801036386992" << false;
        // Blanks and line breaks are not refused. Only the exactly empty string counts as empty,
        // so no trimming happens before the check.
        QTest::newRow("line breaks only") << "\n\n" << false;
        QTest::newRow("spaces only") << "  " << false;
    }
    void queryRefusesEmptyOrPlaceholderText() {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        QCOMPARE(waybillTextRefused(text), refused);
    }

    // What the box holds goes to disk as GBK (GB18030 for what GBK lacks) with "\r\n",
    // and reads back unchanged.
    void savedFileHoldsGbkWithCrLf_data() {
        // Every "\n" becomes "\r\n", a trailing one included, and a character outside GBK takes a
        // four-byte GB18030 sequence. Empty text gives an empty file rather than none.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("numbers") << "100305261799\n801036386992"
                                 << QByteArray("100305261799\r\n801036386992");
        QTest::newRow("chinese") << "快递\n单号"
                                 << QByteArray("\xBF\xEC\xB5\xDD\r\n\xB5\xA5\xBA\xC5");
        QTest::newRow("not in GBK") << "𠮷" << QByteArray("\x95\x34\xB2\x35");
        QTest::newRow("empty lines kept") << "A\n\nB\n" << QByteArray("A\r\n\r\nB\r\n");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void savedFileHoldsGbkWithCrLf() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const WaybillListFile file(dir.filePath(QStringLiteral("快递单号.txt")));
        QVERIFY(file.save(text));
        QCOMPARE(readBytes(file.path()), bytes);
        // Loading turns "\r\n" back into "\n", so the text read equals the text saved.
        QCOMPARE(file.load(), text);
    }

    // Each row writes raw bytes and expects the decoded text with "\r\n" folded to "\n" and any
    // BOM dropped.
    void loadDecodesTheList_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF快递\r\n123") << "快递\n123";
        // Valid UTF-8 that is no valid GB18030.
        QTest::newRow("utf-8 without BOM") << QByteArray("快递\r\n456") << "快递\n456";
        // GBK that happens to be valid UTF-8 too.
        QTest::newRow("gbk 圆通") << QByteArray("\xD4\xB2\xCD\xA8") << "圆通";
        QTest::newRow("gbk") << QByteArray("\xB5\xA5\xBA\xC5\r\n789") << "单号\n789";
        // The length 12 is given because the bytes hold NULs, and the char-pointer constructor
        // would stop at the first one. The literal is split before "1" so that "\0" and "1" are
        // not read as a single octal escape.
        QTest::newRow("utf-16 LE with BOM") << QByteArray(
                                                   "\xFF\xFE\x06\x57\x1A\x90\r\0\n\0"
                                                   "1\0",
                                                   12)
                                            << "圆通\n1";
        // Same length and same split as the little-endian row, with each byte pair in the other
        // order.
        QTest::newRow("utf-16 BE with BOM") << QByteArray(
                                                   "\xFE\xFF\x57\x06\x90\x1A\0\r\0\n\0"
                                                   "1",
                                                   12)
                                            << "圆通\n1";
        // Bare "\n" line ends load unchanged.
        QTest::newRow("lone line feeds") << QByteArray("1\n2") << "1\n2";
    }
    void loadDecodesTheList() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("快递单号.txt"));
        writeBytes(path, bytes);
        QCOMPARE(WaybillListFile(path).load(), text);
    }

    // A list that does not exist yet loads as an empty string, not as a failure.
    void missingFileReadsEmpty() {
        QTemporaryDir dir;
        QCOMPARE(WaybillListFile(dir.filePath(QStringLiteral("none.txt"))).load(), QString());
    }

    // Saving replaces the file whole and leaves no temporary file behind.
    void saveReplacesTheFileWhole() {
        QTemporaryDir dir;
        const WaybillListFile file(dir.filePath(QStringLiteral("快递单号.txt")));
        // The first list is longer than the second, so any tail left over from it would show in
        // the byte comparison.
        QVERIFY(file.save(QStringLiteral("111111111111\n222222222222\n333333333333")));
        QVERIFY(file.save(QStringLiteral("9")));
        QCOMPARE(readBytes(file.path()), QByteArray("9"));
        // QDir::Hidden is needed because temporary names begin with a dot, as the leftover test
        // shows.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("快递单号.txt")});
    }

    // A write that fails (here: the disk refuses more bytes) keeps the previous list and
    // reports the failure.
    void failedSaveKeepsTheOldFile() {
#ifdef Q_OS_UNIX
        QTemporaryDir dir;
        const WaybillListFile file(dir.filePath(QStringLiteral("快递单号.txt")));
        QVERIFY(file.save(QStringLiteral("100305261799")));
        QString error;
        // Starts as true so the later check passes only if save really returned false.
        bool saved = true;
        {
            // The cap lasts only until the block ends, so reading the file back afterwards is not
            // limited. The 2000 bytes of text are far over 64.
            testing::FileSizeCap cap(64);
            saved = file.save(QString(2000, QLatin1Char('8')), &error);
        }
        QVERIFY(!saved);
        QVERIFY(!error.isEmpty());
        // The earlier twelve-digit list must be intact, and no temporary may remain beside it.
        QCOMPARE(readBytes(file.path()), QByteArray("100305261799"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("快递单号.txt")});
#else
        QSKIP("needs a per-process file size limit");
#endif
    }

    // A usable program folder is chosen. A path that does not exist, or one that is a plain file,
    // falls back to the data folder.
    void folderIsBesideTheProgramWhenWritable() {
        QTemporaryDir program;
        QTemporaryDir data;
        QCOMPARE(chooseWaybillListFolder(program.path(), data.path()), program.path());
        const QString missing = program.filePath(QStringLiteral("gone"));
        QCOMPARE(chooseWaybillListFolder(missing, data.path()), data.path());
        const QString plainFile = program.filePath(QStringLiteral("file"));
        writeBytes(plainFile, "x");
        QCOMPARE(chooseWaybillListFolder(plainFile, data.path()), data.path());
    }

    // Whether the program's folder takes the list is found out by creating a file there.
    void readOnlyProgramFolderIsPassedOver() {
#ifdef Q_OS_UNIX
        // Permission bits do not stop the superuser, so the read-only folder would not be passed
        // over.
        if (::geteuid() == 0) {
            QSKIP("the superuser may write in any folder");
        }
        QTemporaryDir program;
        QTemporaryDir data;
        // The owner may read and enter the folder but not create files in it.
        QVERIFY(QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(chooseWaybillListFolder(program.path(), data.path()), data.path());
        // Write permission is restored so that QTemporaryDir can remove the folder. The listing
        // below then checks that the writability probe left no file behind.
        QVERIFY(QFile::setPermissions(program.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(QDir(program.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
#else
        QSKIP("folder permissions are a POSIX test here");
#endif
    }

    // Temporary files of a save cut short (their writer gone) are removed at the next
    // start; a save still running in another instance, and anything else, stays.
    void leftoverTemporariesAreRemovedAtStart() {
#ifdef Q_OS_UNIX
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("快递单号.txt"));
        // The child ends at once and is reaped, so its pid names a process that is no longer
        // running.
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(0);
        }
        ::waitpid(child, nullptr, 0);
        const auto temporary = [](const QString& name, qint64 pid) {
            return QStringLiteral(".%1.tarnelo-%2-0123abcd.tmp").arg(name).arg(pid);
        };
        // Kept: the list itself, its backups, a tmp name outside the saver's pattern, and a
        // temporary owned by this test's parent process. That parent is still running, so its
        // temporary stands for another instance in the middle of a save.
        const QStringList kept = {
            QStringLiteral("快递单号.txt"), QStringLiteral("快递单号.txt.bak"),
            QStringLiteral("快递单号.txt.~notes.tmp"), QStringLiteral("快递单号.txt.backup"),
            temporary(QStringLiteral("快递单号.txt"), ::getppid())};
        // Both of the ended child's temporaries go, including one for a different file name, so
        // clean-up is not limited to the list's own temporaries.
        const QStringList gone = {temporary(QStringLiteral("快递单号.txt"), child),
                                  temporary(QStringLiteral("last-results.json"), child)};
        for (const QString& name : kept + gone) {
            writeBytes(dir.filePath(name), "1");
        }
        // The clean-up happens in readAtStart, and a null message pointer is accepted there.
        WaybillListSaver saver(WaybillListFile(path), [] { return QString(); });
        saver.readAtStart(nullptr);
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // Both lists are sorted because entryList order is not part of what is checked.
        left.sort();
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(left, expected);
#else
        QSKIP("makes a process that has ended with fork()");
#endif
    }

    // Saves run in order on the worker and the newest text is what stays on disk.
    void theLastTextWins() {
        QTemporaryDir dir;
        QString text;
        // The provider captures text by reference, so a save writes whatever text holds at the
        // moment the provider runs.
        WaybillListSaver saver(WaybillListFile(dir.filePath(QStringLiteral("快递单号.txt"))),
                               [&text] { return text; });
        saver.readAtStart(nullptr);
        // 200 saves are requested back to back. However they are run, the file must end with the
        // last text.
        for (int i = 0; i < 200; ++i) {
            text = QString::number(i) + QStringLiteral("\n圆通");
            saver.saveNow();
        }
        // Waits for the worker to finish before the file is read.
        saver.waitUntilIdle();
        // "199" followed by the GBK bytes of 圆通, the same bytes the "gbk 圆通" load row decodes.
        QCOMPARE(readBytes(saver.file().path()), QByteArray("199\r\n\xD4\xB2\xCD\xA8"));
    }

    // A list that cannot be read as it is is copied before the first save; a second copy
    // takes a dated name instead of replacing the first.
    void unfaithfulListIsCopiedOnceBeforeSaving() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("快递单号.txt"));
        // Length 3 keeps the NUL between A and B, and the test expects such a file to be read
        // unfaithfully.
        writeBytes(path, QByteArray("A\0B", 3));
        // An existing .bak must survive, so the copy has to take a dated name instead.
        writeBytes(path + QStringLiteral(".bak"), "older copy");
        WaybillListSaver saver(WaybillListFile(path), [] { return QStringLiteral("AB"); });
        QString message;
        QCOMPARE(saver.readAtStart(&message).state, WaybillListRead::State::ReadUnfaithfully);
        QVERIFY(!message.isEmpty());
        QSignalSpy reports(&saver, &WaybillListSaver::statusMessage);
        saver.saveNow();
        // Two saves give one copy and one report, because the copy is made only before the first
        // save.
        saver.saveNow();
        saver.waitUntilIdle();
        QCOMPARE(readBytes(path), QByteArray("AB"));
        QCOMPARE(readBytes(path + QStringLiteral(".bak")), QByteArray("older copy"));
        const QStringList copies =
            QDir(dir.path()).entryList({QStringLiteral("快递单号-*.txt.bak")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        // Eight digits, a dash and six digits sit between the list's name and ".txt.bak".
        const QRegularExpression dated(QStringLiteral("^快递单号-\\d{8}-\\d{6}\\.txt\\.bak$"));
        QVERIFY2(dated.match(copies.first()).hasMatch(), qPrintable(copies.first()));
        QCOMPARE(readBytes(dir.filePath(copies.first())), QByteArray("A\0B", 3));
        // QTRY_COMPARE keeps the event loop running until the report arrives, since it may be
        // delivered after waitUntilIdle returns.
        QTRY_COMPARE(reports.size(), 1);
        QVERIFY(reports.first().first().toString().contains(copies.first()));
    }

    // A file whose encoding was a guess: read as UTF-8 it is copied before the save that
    // turns it into GB18030; read as GB18030 a save writes back the very bytes, no copy.
    void guessedListIsCopiedOnlyWhenSavingChangesIt() {
        // Both files carry no BOM, so the read state is ReadByGuess and the message names the
        // encoding guessed.
        const struct {
            QByteArray bytes;
            QString text;
            QString encoding;
            bool copied;
        } cases[] = {
            {"\xE5\xA4\x87\xE6\xB3\xA8\xEF\xBC\x9A\xE5\xB7\xB2\xE5\x8F\x91\xE8\xB4\xA7",
             QStringLiteral("备注：已发货"), QStringLiteral("UTF-8"), true},
            {"\xD4\xB2\xCD\xA8", QStringLiteral("圆通"), QStringLiteral("GB18030"), false},
        };
        for (const auto& c : cases) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("快递单号.txt"));
            writeBytes(path, c.bytes);
            WaybillListSaver saver(WaybillListFile(path), [&c] { return c.text; });
            QString message;
            const WaybillListRead read = saver.readAtStart(&message);
            QCOMPARE(read.state, WaybillListRead::State::ReadByGuess);
            QCOMPARE(read.text, c.text);
            QCOMPARE(read.encoding, c.encoding);
            QVERIFY2(message.contains(c.encoding), qPrintable(message));
            saver.saveNow();
            saver.waitUntilIdle();
            QCOMPARE(readBytes(path),
                     QByteArray::fromStdString(encodeGb18030(c.text.toStdString())));
            // A .bak appears only when the save changes the bytes, and then it holds the original
            // bytes.
            QCOMPARE(QFile::exists(path + QStringLiteral(".bak")), c.copied);
            if (c.copied) {
                QCOMPARE(readBytes(path + QStringLiteral(".bak")), c.bytes);
            }
        }
    }

    // A list that exists but cannot be opened (here: a folder in its place) is never
    // saved over; once it can be read it is copied first, then saved.
    void unopenableListIsNotSavedOver() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("快递单号.txt"));
        // A directory at the list's path makes the file exist but fail to open.
        QVERIFY(QDir().mkdir(path));
        WaybillListSaver saver(WaybillListFile(path), [] { return QStringLiteral("NEW"); });
        QString message;
        QCOMPARE(saver.readAtStart(&message).state, WaybillListRead::State::Unopenable);
        QVERIFY(message.contains(QStringLiteral("不会保存")));
        QSignalSpy reports(&saver, &WaybillListSaver::statusMessage);
        saver.saveNow();
        saver.waitUntilIdle();
        // The folder is left as it was, and the worker reports "未保存" instead of saving.
        QVERIFY(QFileInfo(path).isDir());
        QTRY_COMPARE(reports.size(), 1);
        QVERIFY(reports.first().first().toString().contains(QStringLiteral("未保存")));

        // With the folder gone and a readable file in its place, the same saver copies the old
        // content to .bak before saving, without another readAtStart.
        QVERIFY(QDir().rmdir(path));
        writeBytes(path, "OLD");
        saver.saveNow();
        saver.waitUntilIdle();
        QCOMPARE(readBytes(path), QByteArray("NEW"));
        QCOMPARE(readBytes(path + QStringLiteral(".bak")), QByteArray("OLD"));
    }

    // Saving into the data folder creates it when it does not exist yet.
    void saveCreatesTheDataFolder() {
        // The Tarnelo folder does not exist inside the temporary directory, so save must create it
        // before writing.
        QTemporaryDir dir;
        const WaybillListFile file(dir.filePath(QStringLiteral("Tarnelo/快递单号.txt")));
        QVERIFY(file.save(QStringLiteral("1")));
        QCOMPARE(file.load(), QStringLiteral("1"));
    }
};

// QTEST_MAIN supplies main() with an application object, whose event loop QSignalSpy and
// QTRY_COMPARE depend on.
QTEST_MAIN(WaybillTest)
#include "waybill_test.moc"
