// A database that holds its texts in UTF-8 through the real window: every character of the mail
// in the grid, the info panel, the pane and the PDF, the typed search words and find-in-text words
// reaching the search exactly and marked where they stand; and the same window over a database
// in code page 1250 as it has always been.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QUrlQuery>

#include "PdfText.h"
#include "WindowFixture.h"
#include "WindowParts.h"
#include "core/mail/AuthorName.h"
#include "core/store/StoreFormat.h"
#include "gui/export/ExportCommands.h"
#include "gui/search/FindDialog.h"
#include "gui/settings/NewBookmarkDialog.h"
#include "gui/stats/OverviewCommand.h"
#include "gui/stats/OverviewWindow.h"
#include "gui/util/UrlOpener.h"
#include "gui/viewer/CommandSet.h"
#include "gui/viewer/DisplayFonts.h"
#include "gui/viewer/MessageGridModel.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

namespace {

constexpr int32_t kCp1250Format = store::kFirstFormatKeepingMailWhole;
constexpr int32_t kUtf8Format = store::kFirstFormatInUnicode;

// Mail that code page 1250 cannot hold: a Scandinavian letter, a narrow no-break space, CJK,
// Cyrillic and characters beyond the BMP, which Qt keeps as surrogate pairs.
const std::vector<TestMessage> kWorldMail = {
    {"Schůzka v 10:30\u202FPM 🎉", "Ahoj, tady jøran.\r\n🎉 slavíme, jøran platí\r\n",
     "jøran@example.com"},
    {"会議の議事録", "Привет из Москвы\r\n東京 😀 встреча 😀 встреча\r\n",
     "Иван Петров <ivan@example.ru>"},
    {"Bez zvláštností", "nic zvláštního\r\n", "Eva"},
};

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString CellOf(MainWindow& window, int row, int column) {
    const QAbstractItemModel* model = GridOf(window)->model();
    return model->data(model->index(row, column), Qt::DisplayRole).toString();
}

// Shows the message of the row now, as the display timer would a moment later.
void ShowRow(MainWindow& window, int row) {
    window.Model().MoveTo(row);
    window.Model().RequestMessageShown();
}

// The pane's text as a message's lines, without the pane's empty first line.
QString PaneLines(MainWindow& window) {
    return PaneOf(window)->toPlainText().mid(1);
}

// The texts the pane sets in the find-in-text font, in their order.
QStringList MarkedTexts(MainWindow& window) {
    const QTextCharFormat find =
        CharFormatOf(window.Settings().display.findFont, PaneOf(window)->palette());
    QStringList marked;
    for (QTextBlock block = PaneOf(window)->document()->begin(); block.isValid();
         block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().foreground() == find.foreground())
                marked << fragment.fragment().text();
        }
    }
    return marked;
}

struct Selected {
    QString text;
    int start = 0;
};

Selected F3(MainWindow& window) {
    window.Commands().findNextInText->trigger();
    const QTextCursor caret = PaneOf(window)->textCursor();
    return {caret.selectedText(), caret.selectionStart()};
}

void Search(MainWindow& window, const QString& expression, const QString& author = {}) {
    WhenShown<FindDialog>([expression, author](FindDialog& dialog) {
        dialog.FindWord()->setEditText(expression);
        if (dialog.Special()->isChecked() != !author.isEmpty()) dialog.Special()->click();
        dialog.FromEdit()->setText(author);
        dialog.OkButton()->click();
    });
    window.Commands().find->trigger();
}

}  // namespace

class UnicodeDatabaseTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WindowFixture> fixture_;

    std::unique_ptr<MainWindow> WindowOver(const std::vector<TestMessage>& mail, int32_t format) {
        auto window = fixture_->NewWindow(fixture_->DatabaseWith(mail, "svet.db", format));
        window->Settings().display.findFont.color = 0x0000FF;
        return window;
    }

  private slots:
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    void theGridTheInfoPanelAndThePaneShowEveryCharacter() {
        auto window = WindowOver(kWorldMail, kUtf8Format);
        QCOMPARE(window->Model().Texts(), TextEncoding::Utf8);
        for (int row = 0; row < int(kWorldMail.size()); ++row) {
            const TestMessage& message = kWorldMail[size_t(row)];
            QCOMPARE(CellOf(*window, row, MessageGridModel::kSubject), Q(message.subject));
            // The grid shows the name, the info panel the whole field.
            QCOMPARE(CellOf(*window, row, MessageGridModel::kAuthor),
                     Q(mail::AuthorNameOf(message.author).name.c_str()));
            ShowRow(*window, row);
            QCOMPARE(InfoValueOf(*window, 0)->text(), Q(message.subject));
            QCOMPARE(InfoValueOf(*window, 1)->text(), Q(message.author));
            QCOMPARE(InfoValueOf(*window, 1)->toolTip(),
                     Q(mail::AuthorNameOf(message.author).address.c_str()));
            QCOMPARE(PaneLines(*window) + "\n", Q(message.mail).replace("\r\n", "\n"));
        }
    }

    // The printout is handed every character as stored; which of them the PDF draws is the
    // fonts' business, so the file is asked only for what every font of a printout has.
    void thePrintoutTakesEveryCharacter() {
        const std::string path = fixture_->DatabaseWith(kWorldMail, "svet.db", kUtf8Format);
        auto store = store::MessageStore::Open(path);
        for (int32_t id = 1; id <= int32_t(kWorldMail.size()); ++id) {
            const TestMessage& message = kWorldMail[size_t(id - 1)];
            const PrintedMessage printed = PrintedOf(store.Fetch(id), store.Texts());
            QCOMPARE(printed.subject, Q(message.subject));
            QCOMPARE(printed.author, Q(message.author));
            QCOMPARE(printed.lines.join("\n") + "\n", "\n" + Q(message.mail).replace("\r\n", "\n"));
        }
    }

    void thePdfHoldsTheTextsOfTheMessage() {
        auto window = WindowOver(kWorldMail, kUtf8Format);
        const QString chosen = fixture_->dir.filePath("svet.pdf");
        fixture_->prompts.fileChooser = [chosen](QWidget*, const FileRequest&) { return chosen; };
        window->Model().MoveTo(0);
        window->Commands().exportPdf->trigger();
        QCOMPARE(fixture_->messages, QStringList());
        const QStringList pages = PdfPages(chosen);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].contains(Q("Autor: jøran@example.com")), qPrintable(pages[0]));
        QVERIFY(pages[0].contains(Q("Ahoj, tady jøran.")));
        QVERIFY(pages[0].contains(Q("slavíme, jøran platí")));
    }

    void aTypedSearchFindsTheMessageAndThePaneMarksTheWord_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("author");
        QTest::addColumn<std::vector<int32_t>>("found");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("Scandinavian") << Q("jøran") << QString() << std::vector<int32_t>{1}
                                      << QStringList{Q("jøran"), Q("jøran")};
        QTest::newRow("Cyrillic after an emoji")
            << Q("встреча") << QString() << std::vector<int32_t>{2}
            << QStringList{Q("встреча"), Q("встреча")};
        QTest::newRow("CJK") << Q("東京") << QString() << std::vector<int32_t>{2}
                             << QStringList{Q("東京")};
        QTest::newRow("the author's condition in Cyrillic")
            << Q("Привет") << Q("Иван") << std::vector<int32_t>{2} << QStringList{Q("Привет")};
    }
    void aTypedSearchFindsTheMessageAndThePaneMarksTheWord() {
        QFETCH(QString, expression);
        QFETCH(QString, author);
        QFETCH(std::vector<int32_t>, found);
        QFETCH(QStringList, marked);
        auto window = WindowOver(kWorldMail, kUtf8Format);
        Search(*window, expression, author);
        QCOMPARE(fixture_->messages, QStringList());
        QCOMPARE(window->Model().Search().found.Ids(), found);
        window->Model().RequestMessageShown();
        QCOMPARE(MarkedTexts(*window), marked);
    }

    // The selection counts UTF-16 code units, the search bytes: an emoji before the word takes
    // four bytes and two code units, a Cyrillic letter two bytes and one unit.
    void f3SelectsTheWordAfterAnEmojiWhereItStands_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("ignoreDiacritics");
        QTest::addColumn<QStringList>("hits");
        QTest::newRow("after an emoji") << 0 << Q("platí") << false << QStringList{Q("platí")};
        QTest::newRow("twice, emojis between")
            << 1 << Q("ВСТРЕЧА") << false << QStringList{Q("встреча"), Q("встреча")};
        QTest::newRow("diacritics ignored")
            << 0 << Q("joran") << true << QStringList{Q("jøran"), Q("jøran")};
        QTest::newRow("diacritics kept") << 0 << Q("joran") << false << QStringList{};
    }
    void f3SelectsTheWordAfterAnEmojiWhereItStands() {
        QFETCH(int, row);
        QFETCH(QString, word);
        QFETCH(bool, ignoreDiacritics);
        QFETCH(QStringList, hits);
        auto window = WindowOver(kWorldMail, kUtf8Format);
        window->Settings().searchOptions.ignoreDiacritics = ignoreDiacritics;
        window->Model().SetFindWords({word.toStdString()});
        ShowRow(*window, row);
        const QString shown = PaneOf(*window)->toPlainText();
        qsizetype from = 0;
        for (const QString& hit : hits) {
            const qsizetype at = shown.indexOf(hit, from);
            const Selected selected = F3(*window);
            QCOMPARE(selected.text, hit);
            QCOMPARE(selected.start, int(at));
            from = at + hit.size();
        }
        F3(*window);
        QCOMPARE(StatusPanelOf(*window, 1)->text(), Cz("Další hledaná slova nebyla v nalezena"));
        QCOMPARE(MarkedTexts(*window), hits);
    }

    void theOverviewNamesAuthorsAndThreadsWithEveryCharacter() {
        auto window = WindowOver(kWorldMail, kUtf8Format);
        window->Commands().overview->trigger();
        auto* command = window->findChild<OverviewCommand*>();
        QVERIFY(command && command->Window());
        QStringList authors, threads;
        for (int row = 0; row < command->Window()->Authors()->rowCount(); ++row)
            authors << command->Window()->Authors()->item(row, 0)->text();
        for (int row = 0; row < command->Window()->Threads()->rowCount(); ++row)
            threads << command->Window()->Threads()->item(row, 0)->text();
        authors.sort();
        threads.sort();
        QCOMPARE(authors,
                 (QStringList{"Eva", Q("jøran@example.com"), Q("Иван Петров <ivan@example.ru>")}));
        QCOMPARE(threads, (QStringList{"Bez zvláštností", Q("Schůzka v 10:30\u202FPM 🎉"),
                                       Q("会議の議事録")}));
        command->Window()->close();
    }

    // The side file keeps a bookmark's name in code page 1250; the name it proposes is the
    // subject as the database holds it.
    void aNewBookmarkProposesTheSubjectAsItIs() {
        auto window = WindowOver(kWorldMail, kUtf8Format);
        window->Model().MoveTo(1);
        QString proposed;
        WhenShown<NewBookmarkDialog>([&proposed](NewBookmarkDialog& dialog) {
            proposed = dialog.NameField()->text();
            dialog.NameField()->setText(Q("Porada v Brně"));
            dialog.accept();
        });
        window->Commands().addBookmark->trigger();
        QCOMPARE(proposed, Q("会議の議事録"));
        QCOMPARE(window->Model().Session().Side().bookmarks,
                 std::vector<std::string>{cp1250::FromUtf8("Porada v Brně|2")});
    }

    // The link under the pointer is looked for in the line's bytes: the column of the character
    // pointed at, after emojis of two code units and four bytes each, is counted in bytes.
    void theLinkUnderThePointerAndTheReplyKeepEveryCharacter() {
        auto window = WindowOver({{"Odkaz 😀", "😀😀😀😀😀😀 viz http://example.com/ø 😀 dál\r\n",
                                   "Jøran Øster <Jøran@Example.COM>"}},
                                 kUtf8Format);
        window->resize(900, 500);
        window->Model().RequestMessageShown();
        QList<QUrl> opened;
        urlOpenerHook = [&opened](const QUrl& url) {
            opened << url;
            return true;
        };
        QTextEdit* pane = PaneOf(*window);
        const auto pointAt = [pane](const QString& text) {
            QTextCursor at(pane->document());
            at.setPosition(int(pane->toPlainText().indexOf(text)) + 1);
            const QRect left = pane->cursorRect(at);
            at.movePosition(QTextCursor::Right);
            const QPoint point((left.x() + pane->cursorRect(at).x()) / 2, left.center().y());
            QMouseEvent move(QEvent::MouseMove, point, pane->viewport()->mapToGlobal(point),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(pane->viewport(), &move);
        };
        // Counted in code units, the column would fall among the emojis' bytes.
        pointAt("http");
        QVERIFY(window->Commands().copyLink->isEnabled());
        window->Commands().copyLink->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), Q("http://example.com/ø"));
        pointAt(Q("dál"));
        QVERIFY(!window->Commands().copyLink->isEnabled());

        window->Commands().mailToAuthor->trigger();
        urlOpenerHook = nullptr;
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].scheme(), QString("mailto"));
        QCOMPARE(opened[0].path(), Q("\"Jøran Øster\" <Jøran@Example.COM>"));
        const QUrlQuery query(opened[0]);
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), Q("Re: Odkaz 😀"));
        QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded),
                 Q("> 😀😀😀😀😀😀 viz http://example.com/ø 😀 dál"));
    }

    // The same Czech mail in either format: the same texts shown, found, marked and selected.
    void czechMailBehavesAlikeInBothFormats_data() {
        QTest::addColumn<int32_t>("format");
        QTest::newRow("code page 1250") << kCp1250Format;
        QTest::newRow("UTF-8") << kUtf8Format;
    }
    void czechMailBehavesAlikeInBothFormats() {
        QFETCH(int32_t, format);
        auto window = WindowOver({{"Žluťoučký kůň", "Příliš žluťoučký kůň\r\núpěl ďábelské ódy\r\n",
                                   "Jiří Čermák <jiri@example.cz>"},
                                  {"Jiné", "nic\r\n"}},
                                 format);
        QCOMPARE(window->Model().Texts(), store::EncodingOfFormat(format));
        QCOMPARE(CellOf(*window, 0, MessageGridModel::kSubject), Q("Žluťoučký kůň"));
        QCOMPARE(CellOf(*window, 0, MessageGridModel::kAuthor), Q("Jiří Čermák"));
        Search(*window, Q("ĎÁBELSKÉ"));
        QCOMPARE(window->Model().Search().found.Ids(), std::vector<int32_t>{1});
        window->Model().RequestMessageShown();
        QCOMPARE(MarkedTexts(*window), QStringList{Q("ďábelské")});
        const Selected hit = F3(*window);
        QCOMPARE(hit.text, Q("ďábelské"));
        QCOMPARE(hit.start, int(PaneOf(*window)->toPlainText().indexOf(Q("ďábelské"))));
        // The side file keeps the history in code page 1250 whatever the database's encoding.
        QCOMPARE(window->Model().Session().Side().findHistory,
                 std::vector<std::string>{cp1250::FromUtf8("ĎÁBELSKÉ")});
    }

    // The find words belong to the search, not to one database: opened in a database of the
    // other encoding they are the same words there.
    void theFindWordsFollowTheDatabaseIntoTheOtherEncoding() {
        const std::string czech =
            fixture_->DatabaseWith({{"A", "žluťoučký kůň\r\n"}}, "stara.db", kCp1250Format);
        const std::string world = fixture_->DatabaseWith(kWorldMail, "svet.db", kUtf8Format);
        auto window = fixture_->NewWindow(czech);
        window->Model().SetFindWords({cp1250::FromUtf8("kůň")});
        window->OpenDatabase(world);
        QCOMPARE(window->Model().Search().findWords, std::vector<std::string>{"kůň"});
        window->OpenDatabase(czech);
        QCOMPARE(window->Model().Search().findWords,
                 std::vector<std::string>{cp1250::FromUtf8("kůň")});
    }
};

QTEST_MAIN(UnicodeDatabaseTest)
#include "UnicodeDatabaseTest.moc"
