/*
 * Checks the dialog that shows a database's name, path, record count and journal. The first test
 * inspects a freshly built dialog: title, sizes, captions, journal box and OK button. The others
 * pass data through Fill() and read it back from the labels and the box. The journal goes in as
 * CP1250 lines and has to come out as Unicode text joined by line breaks.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/util/Cp1250.h"
#include "gui/viewer/DatabaseInfoDialog.h"

using tolvaro::gui::DatabaseInfoDialog;

class DatabaseInfoDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void looksAsDescribed() {
        DatabaseInfoDialog dialog;
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Informace o databázi"));
        QCOMPARE(dialog.size(), QSize(507, 338));
        QCOMPARE(dialog.minimumSize(), QSize(300, 300));
        QStringList captions;
        // Bold type tells the fixed captions from the value labels. The list is sorted because the
        // order of the child widgets is of no interest here.
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->font().bold()) captions << label->text();
        }
        captions.sort();
        QCOMPARE(captions, (QStringList{"Cesta:", QString::fromUtf8("Název:"),
                                        QString::fromUtf8("Počet záznamů:"),
                                        QString::fromUtf8("Rejstřík pro rychlé hledání:"),
                                        QString::fromUtf8("Záznamy o plnění databáze:")}));
        const QPlainTextEdit* journal = dialog.JournalBox();
        QVERIFY(journal->isReadOnly());
        QCOMPARE(journal->lineWrapMode(), QPlainTextEdit::NoWrap);
        const QFontMetrics metrics(journal->font());
        // A narrow and a wide letter advance equally only in a fixed-pitch font, so this tests the
        // property without naming a font.
        QCOMPARE(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'));
        QCOMPARE(journal->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(journal->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(dialog.OkButton()->text(), QStringLiteral("&OK"));
        QVERIFY(dialog.OkButton()->isDefault());
    }

    void fillShowsTheValuesAndTheJournal_data() {
        QTest::addColumn<QStringList>("journalUtf8");
        QTest::addColumn<qint64>("count");
        // An empty journal must give an empty box, not a blank line.
        QTest::newRow("empty journal") << QStringList{} << qint64(0);
        QTest::newRow("Czech lines") << QStringList{QString::fromUtf8("Založení: 1.1.2024"),
                                                    QString::fromUtf8("Import: přidáno 12")}
                                     << qint64(1234567);
    }
    void fillShowsTheValuesAndTheJournal() {
        QFETCH(QStringList, journalUtf8);
        QFETCH(qint64, count);
        std::vector<std::string> journal;
        for (const QString& line : journalUtf8) {
            // Fill() takes the lines in the database's encoding; the accented row would come out
            // garbled if the dialog read them as UTF-8.
            journal.push_back(tolvaro::cp1250::FromUtf8(line.toStdString()));
        }
        DatabaseInfoDialog dialog;
        dialog.Fill("konference", "/home/u/data", count, journal);
        QCOMPARE(dialog.NameLabel()->text(), QStringLiteral("konference"));
        QCOMPARE(dialog.PathLabel()->text(), QStringLiteral("/home/u/data"));
        // The count is shown as plain digits, 1234567, without grouping.
        QCOMPARE(dialog.RecordCountLabel()->text(), QString::number(count));
        QCOMPARE(dialog.JournalBox()->toPlainText(), journalUtf8.join('\n'));
    }

    // Each Fill() starts the journal afresh; appending would leave "first" above "second".
    void refillingReplacesTheOldJournal() {
        DatabaseInfoDialog dialog;
        dialog.Fill("a", "/a", 1, {"first"});
        dialog.Fill("b", "/b", 2, {"second"});
        QCOMPARE(dialog.JournalBox()->toPlainText(), QStringLiteral("second"));
    }
};

QTEST_MAIN(DatabaseInfoDialogTest)
#include "DatabaseInfoDialogTest.moc"
