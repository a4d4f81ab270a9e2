// The custom filter window: it opens centred over the window that owns it, Enter means
// 确定 and Esc closes it.

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "shell/results_view/filter_window.h"

using namespace tarnelo;

class FilterWindowTest : public QObject {
    Q_OBJECT

private slots:
    void opensCentredOverItsOwner() {
        QWidget owner;
        owner.setGeometry(100, 80, 1000, 700);
        owner.show();
        auto* filter = new FilterWindow(&owner);
        filter->showCentredOver(owner);
        QVERIFY(QTest::qWaitForWindowExposed(filter));
        QVERIFY(filter->isWindow());
        const QPoint offset = filter->frameGeometry().center() - owner.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QString::number(offset.manhattanLength())));
    }

    // Enter in the word box asks for the typed word once; Esc closes without asking.
    void enterMeansOkEscCloses() {
        QWidget owner;
        owner.show();
        auto* filter = new FilterWindow(&owner);
        filter->showCentredOver(owner);
        QSignalSpy requested(filter, &FilterWindow::filterRequested);
        QLineEdit* edit = filter->wordBox()->lineEdit();
        edit->setFocus();
        edit->setText(QStringLiteral("驿站"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.at(0).at(0).toString(), QStringLiteral("驿站"));
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!filter->isVisible());
        QCOMPARE(requested.size(), 1);
    }
};

QTEST_MAIN(FilterWindowTest)
#include "filter_window_test.moc"
