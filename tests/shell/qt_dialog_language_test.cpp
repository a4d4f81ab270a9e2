// Qt's own dialogs and buttons speak Chinese once the program has loaded Qt's translation.

#include <QApplication>
#include <QtTest>

#include "shell/widgets/qt_translations.h"

using namespace tarnelo;

class QtDialogLanguageTest : public QObject {
    Q_OBJECT

private slots:
    // Every row below depends on the translation being installed once for the whole run, so a
    // failed install stops the test here instead of failing each text separately.
    void initTestCase() { QVERIFY(installQtChineseTranslation(*qApp)); }

    // Each row pairs a Qt context with its English source text; the Yes and No rows keep the
    // ampersand because the accelerator marker is part of the lookup key.
    void qtTextsAreChinese_data() {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("save dialog") << "QFileDialog"
                                     << "Save As"
                                     << "另存为";
        QTest::newRow("open dialog") << "QFileDialog"
                                     << "Open"
                                     << "打开";
        QTest::newRow("colour dialog") << "QColorDialog"
                                       << "Select Color"
                                       << "选择颜色";
        QTest::newRow("OK button") << "QPlatformTheme"
                                   << "OK"
                                   << "确定";
        QTest::newRow("Yes button") << "QPlatformTheme"
                                    << "&Yes"
                                    << "是(&Y)";
        QTest::newRow("No button") << "QPlatformTheme"
                                   << "&No"
                                   << "否(&N)";
        // The file dialog's type column, missing from Qt's own file.
        QTest::newRow("folder type") << "QAbstractFileIconProvider"
                                     << "Folder"
                                     << "文件夹";
    }
    void qtTextsAreChinese() {
        QFETCH(QString, context);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        // When no entry matches, translate returns the English source unchanged, so a missing
        // entry fails as the English text compared against the expected Chinese.
        QCOMPARE(
            QCoreApplication::translate(context.toUtf8().constData(), english.toUtf8().constData()),
            chinese);
    }
};

// QTEST_MAIN creates the QApplication that qApp refers to in initTestCase.
QTEST_MAIN(QtDialogLanguageTest)
#include "qt_dialog_language_test.moc"
