/*
 * Checks the message boxes in two ways: by building them and reading their properties, and by
 * calling the asking and showing functions over a window whose prompts are scripted. In the second
 * way a handler set by the test receives the kind, title and text and returns the answer, so the
 * test can compare what was passed. The handler slot is shared by the whole class, so a test that
 * shows something sets its own first. The last tests throw from a callback and check the text that
 * reaches the handler.
 */
#include <QAbstractButton>
#include <QTest>

#include <stdexcept>

#include "ScriptedPrompts.h"
#include "core/store/Sqlite.h"
#include "core/util/Cp1250.h"
#include "core/util/UserError.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"

using namespace tolvaro::gui;

// Lets QTest::addColumn and QFETCH carry the enum in a data row. It has to stand at global scope,
// outside the anonymous namespace.
Q_DECLARE_METATYPE(MessageKind)

namespace {

// Sorting makes the comparison independent of the order in which the box returns its buttons.
// Expected lists must therefore be written in sorted order, as "&Ano" before "&Ne".
QStringList ButtonCaptions(const QMessageBox& box) {
    QStringList captions;
    for (const QAbstractButton* button : box.buttons()) captions << button->text();
    captions.sort();
    return captions;
}

}  // namespace

class MessageBoxesTest : public QObject {
    Q_OBJECT
    // What the boxes are shown over: a window given scripted prompts.
    QWidget host_;
    tolvaro::gui::testing::ScriptedPrompts prompts_;

  private slots:
    // Runs once before the first test; after it, tests only swap the handler inside prompts_.
    void initTestCase() { GivePrompts(host_, prompts_); }
    // Runs after each test and each data row. The handlers capture locals of the test by
    // reference, so none may stay set once that test has returned.
    void cleanup() { prompts_.messageBox = nullptr; }

    void boxesCarryCzechTitlesAndButtons_data() {
        QTest::addColumn<MessageKind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::newRow("error") << MessageKind::Error << "Chyba" << QStringList{"OK"}
                               << QMessageBox::Critical;
        QTest::newRow("warning") << MessageKind::Warning << QString::fromUtf8("Varování")
                                 << QStringList{"OK"} << QMessageBox::Warning;
        QTest::newRow("information") << MessageKind::Information << "Informace" << QStringList{"OK"}
                                     << QMessageBox::Information;
        QTest::newRow("plain") << MessageKind::Plain << "Tolvaro" << QStringList{"OK"}
                               << QMessageBox::NoIcon;
        // The ampersand is part of the caption that text() returns, as it marks the shortcut
        // letter.
        QTest::newRow("confirmation") << MessageKind::Confirmation << QString::fromUtf8("Potvrzení")
                                      << QStringList{"&Ano", "&Ne"} << QMessageBox::Question;
    }
    void boxesCarryCzechTitlesAndButtons() {
        QFETCH(MessageKind, kind);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        QFETCH(QMessageBox::Icon, icon);
        // Set before the box is built, because the plain row expects this same name as its title.
        QApplication::setApplicationDisplayName("Tolvaro");
        const auto box = BuildMessageBox(nullptr, kind, "text");
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(ButtonCaptions(*box), buttons);
        QCOMPARE(box->icon(), icon);
        // Qt's default format guesses, so a message that resembles HTML would be rendered as
        // markup; plain text shows it as written.
        QCOMPARE(box->textFormat(), Qt::PlainText);
    }

    void otherStandardButtonsGetCzechCaptions() {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll |
                               QMessageBox::Cancel | QMessageBox::Ok | QMessageBox::Retry);
        // Works on buttons the box already has, so the standard buttons are set first.
        TranslateButtons(box);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ano"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Ne"));
        QCOMPARE(box.button(QMessageBox::YesToAll)->text(), QString::fromUtf8("&Vše"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("&Storno"));
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    }

    void lineBreaks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lone CR") << "a \rb"
                                 << "a \nb";
        QTest::newRow("CR LF") << "a\r\nb"
                               << "a\nb";
        QTest::newRow("LF") << "a\nb"
                            << "a\nb";
        // The first CR stands alone and becomes one break, the CR LF pair after it becomes
        // another: two in all. Replacing each character separately would give three.
        QTest::newRow("CR CR LF") << "a\r\r\nb"
                                  << "a\n\nb";
        QTest::newRow("none") << "ab"
                              << "ab";
    }
    void lineBreaks() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(MessageText(text), shown);
        // Checks that the box applies the same conversion itself, so callers can pass raw text.
        QCOMPARE(BuildMessageBox(nullptr, MessageKind::Error, text)->text(), shown);
    }

    void thePromptsTakeTheBoxAndGiveTheAnswer_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Ano") << true;
        QTest::newRow("Ne") << false;
    }
    void thePromptsTakeTheBoxAndGiveTheAnswer() {
        QFETCH(bool, answer);
        QList<std::tuple<MessageKind, QString, QString>> seen;
        prompts_.messageBox = [&](MessageKind kind, const QString& title, const QString& text) {
            seen.append({kind, title, text});
            return answer;
        };
        // Runs once per row: the handler returns true or false, and the same value must come back
        // to the caller.
        QCOMPARE(AskYesNo(&host_, QStringLiteral("Smazat?")), answer);
        // Takes code page 1250 text with a lone CR. The handler must already receive it with LF,
        // as the check of seen[1] shows.
        ShowError(&host_, tolvaro::cp1250::FromUtf8("Soubor neexistuje!\r(/x)"));
        ShowWarning(&host_, QStringLiteral("w"));
        ShowInformation(&host_, QStringLiteral("i"));
        QCOMPARE(seen.size(), 4);
        QCOMPARE(std::get<0>(seen[0]), MessageKind::Confirmation);
        QCOMPARE(std::get<1>(seen[0]), QString::fromUtf8("Potvrzení"));
        QCOMPARE(std::get<0>(seen[1]), MessageKind::Error);
        QCOMPARE(std::get<2>(seen[1]), QStringLiteral("Soubor neexistuje!\n(/x)"));
        QCOMPARE(std::get<0>(seen[2]), MessageKind::Warning);
        QCOMPARE(std::get<0>(seen[3]), MessageKind::Information);
    }

    void czechCodePageTextIsConverted() {
        QString seen;
        prompts_.messageBox = [&](MessageKind, const QString&, const QString& text) {
            seen = text;
            return false;
        };
        ShowPlainMessage(&host_, tolvaro::cp1250::FromUtf8("Nebylo zadáno žádné slovo!"));
        QCOMPARE(seen, QString::fromUtf8("Nebylo zadáno žádné slovo!"));
    }

    // What a slot's work throws ends in the error box, in the program's words; nothing leaves.
    void aSlotsFailureIsShownInTheErrorBox() {
        QList<std::pair<MessageKind, QString>> seen;
        prompts_.messageBox = [&](MessageKind kind, const QString&, const QString& text) {
            seen.append({kind, text});
            return false;
        };
        bool after = false;
        ShowFailuresOf(&host_, [] {
            // The path ends up on a second line in parentheses, after the Czech sentence for the
            // failure code.
            throw tolvaro::UserError(
                tolvaro::Failure{tolvaro::FailureCode::DatabaseMissing, "/data/konf.db"});
        });
        ShowFailuresOf(&host_, [] { throw std::runtime_error("disk I/O error"); });
        // Work that doesn't throw must run and show nothing: after turns true while seen stays at
        // the two earlier boxes.
        ShowFailuresOf(&host_, [&after] { after = true; });
        QVERIFY(after);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].first, MessageKind::Error);
        QCOMPARE(seen[0].second,
                 QString::fromUtf8("Soubor zadaného jména neexistuje!\n(/data/konf.db)"));
        QCOMPARE(seen[1].second, QStringLiteral("disk I/O error"));
    }

    // A store failure out of a slot is told in the program's words: the engine's own message
    // only as the reason after them, a fault the program found itself in Czech.
    void aStoreFailureIsToldInCzech_data() {
        // The fault travels as an int, so EngineFault needs no metatype declaration here; the test
        // casts it back.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");
        using tolvaro::store::EngineFault;
        QTest::newRow("engine") << int(EngineFault::Engine) << "disk I/O error";
        QTest::newRow("file replaced")
            << int(EngineFault::FileReplaced)
            << Cz("Soubor databáze už není tam, kde byl otevřen: byl přesunut nebo nahrazen "
                  "jiným.");
        QTest::newRow("substring index damaged")
            << int(EngineFault::SubstringIndexDamaged)
            << Cz("Rejstřík pro rychlé hledání je poškozený; vytvořte jej znovu.");
        QTest::newRow("no full-text module")
            << int(EngineFault::NoFullTextModule)
            << Cz("Databázový stroj programu neumí fulltextové hledání.");
    }
    void aStoreFailureIsToldInCzech() {
        QFETCH(int, fault);
        QFETCH(QString, reason);
        using tolvaro::store::EngineError;
        using tolvaro::store::EngineFault;
        // An Engine fault is built from the engine's message, the others from the fault code
        // alone, so their Czech reason has to come from the code.
        const EngineError failure = EngineFault(fault) == EngineFault::Engine
                                        ? EngineError("disk I/O error")
                                        : EngineError(EngineFault(fault));
        QStringList seen;
        prompts_.messageBox = [&](MessageKind, const QString&, const QString& text) {
            seen.append(text);
            return false;
        };
        ShowFailuresOf(&host_, [&failure] { throw failure; });
        // Comparing the whole list also proves that just one box was shown. For the engine row the
        // text is the Czech heading, a line break and "disk I/O error"; the same words in a
        // std::runtime_error appear without the heading in the test above.
        QCOMPARE(seen, QStringList{Cz("Chyba při práci s databází:\n") + reason});
    }
};

QTEST_MAIN(MessageBoxesTest)
#include "MessageBoxesTest.moc"
