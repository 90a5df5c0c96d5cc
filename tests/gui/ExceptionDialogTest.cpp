/*
 * Checks what happens to an exception that escapes an event handler, and the dialog that reports
 * it. The first and last tests deliver a user event to an object that throws, with exceptionHook
 * answering in place of a person and recording the texts it is given. The tests between them click
 * through a real ExceptionDialog. Since main builds a TolvaroApplication, events pass through the
 * application class under test. The test that terminates has to stay last.
 */
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "core/store/Sqlite.h"
#include "core/util/Cp1250.h"
#include "core/util/UserError.h"
#include "gui/util/ExceptionDialog.h"

using namespace tolvaro::gui;

namespace {

// An object whose event handler fails the way an unhandled error in a command would.
class Failing : public QObject {
  public:
    // Must be set before a User event arrives, because an empty function would throw
    // std::bad_function_call instead of the error the test wants.
    std::function<void()> fail;
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) fail();
        return QObject::event(event);
    }
};

}  // namespace

class ExceptionDialogTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs after each test and data row. The hook may hold references to a finished test's locals,
    // so it must not outlive that test.
    void cleanup() { exceptionHook = nullptr; }

    void theApplicationCatchesWhatNoHandlerCaught_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("type");
        QTest::newRow("user error worded by the catalogue")
            << 0 << QString::fromUtf8("Soubor zadaného jména neexistuje!\r(/data/žluťoučký.db)")
            << "tolvaro::UserError";
        QTest::newRow("engine error worded by the catalogue")
            << 1 << QString::fromUtf8("Chyba při práci s databází:\rdisk I/O error")
            << "tolvaro::store::EngineError";
        QTest::newRow("standard error") << 2 << "bad"
                                        << "std::out_of_range";
        // An int carries neither a message nor a standard exception type, so fixed texts are
        // expected for both.
        QTest::newRow("anything else") << 3 << QString::fromUtf8("Neznámá chyba aplikace.")
                                       << QString::fromUtf8("neznámá výjimka");
    }
    void theApplicationCatchesWhatNoHandlerCaught() {
        QFETCH(int, which);
        QFETCH(QString, message);
        QFETCH(QString, type);
        QString seenMessage;
        QString seenDetails;
        exceptionHook = [&](const QString& text, const QString& details) {
            seenMessage = text;
            seenDetails = details;
            // Continue lets sendEvent return here, so the recorded texts can be compared.
            return ExceptionChoice::Continue;
        };
        Failing failing;
        failing.fail = [which] {
            switch (which) {
                case 0:
                    throw tolvaro::UserError(
                        {tolvaro::FailureCode::DatabaseMissing, "/data/žluťoučký.db"});
                case 1:
                    throw tolvaro::store::EngineError("disk I/O error");
                case 2:
                    throw std::out_of_range("bad");
                default:
                    throw 42;
            }
        };
        QEvent event(QEvent::User);
        // sendEvent delivers synchronously, so the hook has already run when the comparisons
        // start.
        QCoreApplication::sendEvent(&failing, &event);
        QCOMPARE(seenMessage, message);
        QVERIFY2(seenDetails.contains(type), qPrintable(seenDetails));
    }

    void theDialogOffersOkTerminateAndDetails() {
        ExceptionDialog dialog("Chyba!", "Typ chyby: X");
        QCOMPARE(dialog.OkButton()->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.TerminateButton()->text(), QStringLiteral("&Terminate"));
        QCOMPARE(dialog.DetailsButton()->text(), QStringLiteral("&Details"));
        dialog.show();
        // A child counts as visible only when its window is shown, so without the show() above
        // this check would prove nothing.
        QVERIFY(!dialog.DetailsBox()->isVisible());
        QTest::mouseClick(dialog.DetailsButton(), Qt::LeftButton);
        QVERIFY(dialog.DetailsBox()->isVisible());
        QCOMPARE(dialog.DetailsBox()->toPlainText(), QStringLiteral("Typ chyby: X"));
        QTest::mouseClick(dialog.DetailsButton(), Qt::LeftButton);
        QVERIFY(!dialog.DetailsBox()->isVisible());
    }

    void choices_data() {
        QTest::addColumn<bool>("terminate");
        QTest::newRow("OK goes on") << false;
        QTest::newRow("Terminate ends") << true;
    }
    void choices() {
        QFETCH(bool, terminate);
        ExceptionDialog dialog("Chyba!", "");
        dialog.show();
        QTest::mouseClick(terminate ? dialog.TerminateButton() : dialog.OkButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.Choice(),
                 terminate ? ExceptionChoice::Terminate : ExceptionChoice::Continue);
    }

    // Last: Terminate ends every event loop of the application.
    void terminateLeavesTheEventLoopWithFailure() {
        exceptionHook = [](const QString&, const QString&) { return ExceptionChoice::Terminate; };
        Failing failing;
        failing.fail = [] { throw std::runtime_error("x"); };
        // The event is posted, not sent, so that it is delivered inside loop.exec(), when there is
        // a loop to leave. The queue owns the event and deletes it.
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
        QEventLoop loop;
        // A time limit: if nothing ends the loop, it returns 0 after five seconds and the
        // comparison fails instead of hanging.
        QTimer::singleShot(5000, &loop, [&] { loop.exit(0); });
        QCOMPARE(loop.exec(), EXIT_FAILURE);
    }
};

int main(int argc, char** argv) {
    TolvaroApplication app(argc, argv);
    ExceptionDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ExceptionDialogTest.moc"
