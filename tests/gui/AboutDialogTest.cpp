/*
 * Drives the About dialog with simulated mouse clicks and checks its version label, its mail and
 * web links and the copy request of the right button. A hook replaces the real URL opener for the
 * length of each test and records the addresses in opened_, so no browser or mail program starts.
 * The text helpers for the label and the mail URL are also tested directly, with fixed input.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "gui/util/UrlOpener.h"
#include "gui/viewer/AboutDialog.h"

using namespace tolvaro::gui;

class AboutDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        opened_.clear();
        // Returning true reports the address as opened. FullyEncoded keeps the percent escapes, so
        // the expected strings below must be written in escaped form.
        urlOpenerHook = [this](const QUrl& url) {
            opened_ << url.toString(QUrl::FullyEncoded);
            return true;
        };
    }
    // The lambda holds `this`, so it is taken out after each test and set anew by init().
    void cleanup() { urlOpenerHook = nullptr; }

    void versionLabel_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("label");
        QTest::newRow("1.2.3.4") << "1.2.3" << 4 << "Verze:  1.2.3  (4)";
        // The parts are handled as numbers, so "01" comes out as 1.
        QTest::newRow("leading zeros") << "0.10.01" << 0 << "Verze:  0.10.1  (0)";
        QTest::newRow("no version") << "" << 0 << "";
        // Three parts are needed; "1.2" gives an empty label, just as an empty version does.
        QTest::newRow("two parts") << "1.2" << 0 << "";
    }
    void versionLabel() {
        QFETCH(QString, version);
        QFETCH(int, build);
        QFETCH(QString, label);
        QCOMPARE(VersionLabelText(version, build), label);
    }

    void showsTheCompiledVersion() {
        AboutDialog about;
        QCOMPARE(about.windowTitle(), QStringLiteral("Informace o aplikaci"));
        QCOMPARE(
            about.VersionLabel()->text(),
            QStringLiteral("Verze:  ") + QStringLiteral(TOLVARO_VERSION) + QStringLiteral("  (0)"));
        // These are lower bounds, since the real size may grow with the font.
        QVERIFY(about.width() >= 313 && about.height() >= 240);
    }

    void mailClickSendsTheVersionAsSubject() {
        AboutDialog about;
        about.show();
        QLabel* mail = about.Link("mailLink1");
        QVERIFY(mail);
        QTest::mouseClick(mail, Qt::LeftButton);
        // The subject is the version label in escaped form: its double spaces become %20%20, while
        // the colon and the brackets stay as they are.
        QString expected = "mailto:" + mail->text() + "?subject=Tolvaro%20verze%20Verze:%20%20" +
                           QStringLiteral(TOLVARO_VERSION) + "%20%20(0)";
        QCOMPARE(opened_, QStringList{expected});
    }

    void mailUrlText() {
        // In "%201.2.3" the escape ends after %20, and the version 1.2.3 follows directly.
        QCOMPARE(
            MailUrlText("a@b.cz", "Verze:  1.2.3  (4)"),
            QStringLiteral("mailto:a@b.cz?subject=Tolvaro%20verze%20Verze:%20%201.2.3%20%20(4)"));
    }

    void linksOpenTheirAddress_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<int>("opened");
        QTest::newRow("web click") << "webLink1" << false << 1;
        QTest::newRow("second web click") << "webLink2" << false << 1;
        QTest::newRow("archive click") << "archiveLink" << false << 1;
        // A click followed by a double click opens a web address twice but starts just one mail.
        QTest::newRow("web double click") << "webLink1" << true << 2;
        QTest::newRow("mail double click") << "mailLink2" << true << 1;
    }
    void linksOpenTheirAddress() {
        QFETCH(QString, name);
        QFETCH(bool, doubleClick);
        QFETCH(int, opened);
        AboutDialog about;
        about.show();
        QLabel* link = about.Link(name);
        QVERIFY(link);
        if (doubleClick) {
            QTest::mouseClick(link, Qt::LeftButton);
            QTest::mouseDClick(link, Qt::LeftButton);
        } else {
            QTest::mouseClick(link, Qt::LeftButton);
        }
        QCOMPARE(opened_.size(), opened);
        // Mail links are left out because their URL carries a scheme and a subject that the label
        // text lacks.
        if (!name.startsWith("mailLink")) QCOMPARE(opened_.first(), link->text());
    }

    void rightButtonOffersCopyExceptOnTheArchive_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        QTest::newRow("mail") << "mailLink1" << true;
        QTest::newRow("web") << "webLink2" << true;
        QTest::newRow("archive") << "archiveLink" << false;
    }
    void rightButtonOffersCopyExceptOnTheArchive() {
        QFETCH(QString, name);
        QFETCH(bool, offered);
        AboutDialog about;
        about.show();
        // The spy must exist before the click, as it records only signals emitted after its
        // construction.
        QSignalSpy copy(&about, &AboutDialog::copyRequested);
        QLabel* link = about.Link(name);
        QTest::mouseClick(link, Qt::RightButton);
        QCOMPARE(copy.size(), offered ? 1 : 0);
        if (offered) QCOMPARE(copy.first().at(0).toString(), link->text());
        // A right click must not follow the link, whether or not copying is offered.
        QVERIFY(opened_.isEmpty());
    }

  private:
    QStringList opened_;
};

QTEST_MAIN(AboutDialogTest)
#include "AboutDialogTest.moc"
