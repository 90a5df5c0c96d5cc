// "Tisk příspěvku" and "Náhled tisku": the desktop's print dialog, answered here by a hook that
// prints into a PDF file as its "Print to file" would, and the text of that PDF read back with
// pdftotext: the head with subject, author and date, the lines, and the page numbers.
#include <QComboBox>
#include <QFile>
#include <QPageSize>
#include <QPrintDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "PdfText.h"
#include "WindowFixture.h"
#include "gui/viewer/TextPrinter.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

namespace {

// Numbers start at 0, so 200 lines of "radek" end with "radek 199". Each line closes with CRLF.
std::string Lines(int count, const std::string& line) {
    std::string mail;
    for (int number = 0; number < count; ++number)
        mail += line + " " + std::to_string(number) + "\r\n";
    return mail;
}

// Sets the printer up without drawing: QPrinter creates the file once a painter begins on it, so
// after this call alone there is no PDF yet. aCancelledDialogPrintsNothing relies on that.
void PrintIntoPdf(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(path);
}

}  // namespace

// QtTest calls init before and cleanup after each test function and each data row, so the members
// start afresh. The windows are locals of the tests and are gone before cleanup drops the fixture
// whose prompts they use.
class PrintCommandTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WindowFixture> fixture_;
    // The hooks read this path when they run, not when init installs them, so a test may point it
    // elsewhere before it triggers a command.
    QString pdfPath_;
    bool printChosen_ = true;
    int dialogsShown_ = 0;

    // The database holds one message with the given text. ShowMail comes before the return because
    // the print commands are disabled without a message, and triggering a disabled QAction does
    // nothing.
    std::unique_ptr<MainWindow> WindowShowing(const std::string& mail) {
        const std::string db =
            fixture_->DatabaseWith({{"Tisk zprávy", mail.c_str(), "Jan Novák <jan@example.cz>"}});
        auto window = fixture_->NewWindow(db);
        window->ShowMail();
        return window;
    }

  private slots:
    void init() {
        fixture_ = std::make_unique<WindowFixture>();
        pdfPath_ = fixture_->dir.filePath("tisk.pdf");
        printChosen_ = true;
        dialogsShown_ = 0;
        // The printer is turned to the PDF even when the answer is no, so in the cancel test the
        // returned false alone has to keep the printout from being drawn.
        fixture_->prompts.print = [this](QPrinter& printer, QWidget*) {
            ++dialogsShown_;
            PrintIntoPdf(printer, pdfPath_);
            return printChosen_;
        };
        // A preview has no answer to return; it is handed the drawing function instead. Calling
        // that on the PDF printer lets a test read the preview like a print.
        fixture_->prompts.preview = [this](QPrinter& printer,
                                           const std::function<void(QPrinter&)>& render, QWidget*) {
            ++dialogsShown_;
            PrintIntoPdf(printer, pdfPath_);
            render(printer);
        };
    }

    void cleanup() { fixture_.reset(); }

    void printsTheHeadTheLinesAndPageNumbers_data() {
        QTest::addColumn<QString>("mail");
        QTest::addColumn<int>("minPages");
        QTest::addColumn<int>("maxPages");
        QTest::addColumn<QString>("lastWords");
        QTest::newRow("a few lines") << "Ahoj,\r\n\r\n> citace\r\nkonec" << 1 << 1 << "konec";
        QTest::newRow("many short lines")
            << QString::fromStdString(Lines(200, "radek")) << 3 << 5 << "radek 199";
        // One line is one pane line; only wrapping can spread it over pages.
        QTest::newRow("one very wide line")
            << QString::fromStdString(std::string(12000, 'x') + " konec") << 2 << 4 << "konec";
    }

    void printsTheHeadTheLinesAndPageNumbers() {
        QFETCH(QString, mail);
        QFETCH(int, minPages);
        QFETCH(int, maxPages);
        QFETCH(QString, lastWords);
        auto window = WindowShowing(mail.toStdString());
        QVERIFY(window->Commands().print->isEnabled());
        window->Commands().print->trigger();
        QCOMPARE(dialogsShown_, 1);
        QVERIFY(fixture_->messages.isEmpty());

        const QStringList pages = PdfPages(pdfPath_);
        // Stops the test before first() can meet an empty list, which PdfPages returns when
        // pdftotext fails. With the tool missing, the list holds one line saying so: the one-page
        // row passes here and shows that line at the subject check below.
        QVERIFY2(pages.size() >= minPages && pages.size() <= maxPages,
                 qPrintable(QString::number(pages.size()) + "\n" + pages.join("\n---\n")));
        const QString first = pages.first();
        QVERIFY2(first.contains(Cz("Tisk zprávy")), qPrintable(first));
        QVERIFY(first.contains(Cz("Autor: Jan Novák <jan@example.cz>")));
        QVERIFY(first.contains("Datum: 1 Jan 2003"));
        // The head is on the first page only; each page ends with its number.
        for (int page = 0; page < pages.size(); ++page) {
            // The total comes from the PDF itself, so a three-page file must carry the footers for
            // 1, 2 and 3 of 3. Trimming drops white space around the page text, which would hide
            // the footer from endsWith.
            QVERIFY(pages[page].trimmed().endsWith(PageFooter(page + 1, int(pages.size()))));
            if (page > 0) QVERIFY(!pages[page].contains(Cz("Autor:")));
        }
        QVERIFY(pages.last().contains(lastWords));
    }

    void previewDrawsTheSamePrintout() {
        auto window = WindowShowing("Ahoj,\r\nkonec\r\n");
        QVERIFY(window->Commands().printPreview->isEnabled());
        window->Commands().printPreview->trigger();
        QCOMPARE(dialogsShown_, 1);
        const QStringList pages = PdfPages(pdfPath_);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages.first().contains(Cz("Tisk zprávy")));
        QVERIFY(pages.first().contains("konec"));
        QVERIFY(pages.first().trimmed().endsWith(PageFooter(1, 1)));
    }

    // One command prints once, and only when the dialog says so: a stray second press of the
    // key shows the dialog again instead of printing twice.
    void aCancelledDialogPrintsNothing() {
        printChosen_ = false;
        auto window = WindowShowing("text");
        window->Commands().print->trigger();
        QCOMPARE(dialogsShown_, 1);
        QVERIFY(fixture_->messages.isEmpty());
        QVERIFY(!QFile::exists(pdfPath_));
    }

    void aPrinterThatWillNotOpenIsReported() {
        // Nothing here creates the directory "chybi". The hook still answers yes, so the failure
        // arises when the printer is to open its file.
        pdfPath_ = fixture_->dir.filePath("chybi/tisk.pdf");
        auto window = WindowShowing("text");
        window->Commands().print->trigger();
        QCOMPARE(fixture_->messages, QStringList{Cz("Nepodařilo se inicializovat tiskárnu")});
        QCOMPARE(fixture_->kinds.front(), MessageKind::Error);
    }

    // The real dialog, in Czech, offers printing into a PDF file even with no printer installed.
    void theDesktopsDialogOffersAPdfFile() {
        DesktopPrompts real;
        auto window = WindowShowing("text");
        QString title;
        QStringList destinations;
        // Queued before AskToPrint blocks in the dialog's own event loop, and run inside that
        // loop, when the dialog is the active modal window. The locals captured by reference are
        // still alive then, because this function is waiting in AskToPrint.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            title = dialog->windowTitle();
            for (const QComboBox* box : dialog->findChildren<QComboBox*>())
                for (int item = 0; item < box->count(); ++item) destinations << box->itemText(item);
            dialog->reject();
        });
        QPrinter printer;
        QVERIFY(!real.AskToPrint(printer, window.get()));
        QCOMPARE(title, Cz("Tisk příspěvku"));
        QVERIFY2(destinations.filter("PDF").size() > 0, qPrintable(destinations.join(", ")));
    }

    void withNoMessageShownTheCommandsAreDisabled() {
        MainWindow window({}, fixture_->SettingsFile(), &fixture_->prompts);
        window.show();
        QVERIFY(!window.Commands().print->isEnabled());
        QVERIFY(!window.Commands().printPreview->isEnabled());
    }
};

QTEST_MAIN(PrintCommandTest)
#include "PrintCommandTest.moc"
