/*
 * Checks a small frameless box with a Stop button: its look, its stop flag and its place over a
 * pane. ShowOver shows the box with the flag cleared; a click on Stop or Esc then sets the flag
 * and hides the box, so one dialog can be shown again and again. The placing is checked apart
 * through CentredOver, which works on plain rectangles and needs no window.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "gui/viewer/StopReadDialog.h"

using tolvaro::gui::StopReadDialog;

class StopReadDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void looksAsDescribed() {
        StopReadDialog dialog;
        QCOMPARE(dialog.size(), QSize(138, 98));
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dialog.StopButton()->text(), QStringLiteral("&Stop"));
        auto* text = dialog.findChild<QLabel*>("message");
        QVERIFY(text);
        QCOMPARE(text->text(), QString::fromUtf8("Načítám příspěvek"));
        QVERIFY(text->font().bold());
        QCOMPARE(text->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    }

    void stopButtonAndEscSetTheFlagAndShowingClearsIt_data() {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("button") << false;
        QTest::newRow("Esc") << true;
    }
    void stopButtonAndEscSetTheFlagAndShowingClearsIt() {
        QFETCH(bool, byEsc);
        QWidget pane;
        pane.resize(400, 300);
        pane.show();
        StopReadDialog dialog(&pane);
        dialog.ShowOver(&pane);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.StopFlag());

        if (byEsc) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            QTest::mouseClick(dialog.StopButton(), Qt::LeftButton);
        }
        QVERIFY(dialog.StopFlag());
        QVERIFY(!dialog.isVisible());

        dialog.ShowOver(&pane);
        QVERIFY(!dialog.StopFlag());
        // hasFocus() can't be true while no window of the program has the focus, as on some test
        // platforms, so it is demanded only when one has.
        QVERIFY(dialog.StopButton()->hasFocus() || !QGuiApplication::focusWindow());
    }

    void centresItselfOverThePane_data() {
        QTest::addColumn<QRect>("pane");
        QTest::addColumn<QPoint>("topLeft");
        // Half the spare space goes on each side: 100 + (438 - 138) / 2 = 250. In the small pane
        // it is negative, 10 + (100 - 138) / 2 = -9, so the box juts out evenly instead of being
        // held at the pane's corner.
        QTest::newRow("large pane") << QRect(100, 50, 438, 298) << QPoint(250, 150);
        QTest::newRow("pane smaller than the box") << QRect(10, 10, 100, 50) << QPoint(-9, -14);
    }
    void centresItselfOverThePane() {
        QFETCH(QRect, pane);
        QFETCH(QPoint, topLeft);
        QCOMPARE(StopReadDialog::CentredOver(pane, QSize(138, 98)), topLeft);
    }
};

QTEST_MAIN(StopReadDialogTest)
#include "StopReadDialogTest.moc"
