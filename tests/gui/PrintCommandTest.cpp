// "Tisk příspěvku" into a PDF file in place of the default printer: the pages the printout fills
// and the messages of a missing or failing printer.
#include <QFile>
#include <QPageSize>
#include <QRegularExpression>
#include <QTest>

#include "SearchFixture.h"
#include "viewer/TextPrinter.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

namespace {

int PageCount(const QString& pdfPath) {
    QFile pdf(pdfPath);
    if (!pdf.open(QIODevice::ReadOnly)) return -1;
    const QString content = QString::fromLatin1(pdf.readAll());
    return static_cast<int>(content.count(QRegularExpression("/Type\\s*/Page[^s]")));
}

std::string Lines(int count, const std::string& line) {
    std::string mail;
    for (int number = 0; number < count; ++number) mail += line + "\r\n";
    return mail;
}

}  // namespace

class PrintCommandTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<SearchFixture> fixture_;
    QString pdfPath_;
    bool printerInstalled_ = true;

    std::unique_ptr<MainWindow> WindowShowing(const std::string& mail) {
        const std::string db = fixture_->DatabaseWith({{"Tisk", mail.c_str()}});
        auto window = fixture_->NewWindow(db);
        window->ShowMail();
        return window;
    }

  private slots:
    void init() {
        fixture_ = std::make_unique<SearchFixture>();
        pdfPath_ = fixture_->dir.filePath("tisk.pdf");
        printerInstalled_ = true;
        ActivePrinterAccess() = {[this] { return printerInstalled_; },
                                 [this] {
                                     auto printer = std::make_unique<QPrinter>();
                                     printer->setOutputFormat(QPrinter::PdfFormat);
                                     printer->setPageSize(QPageSize(QPageSize::A4));
                                     printer->setOutputFileName(pdfPath_);
                                     return printer;
                                 }};
    }

    void cleanup() {
        ActivePrinterAccess() = {};
        fixture_.reset();
    }

    void printsThePaneOnAsManyPagesAsItFills_data() {
        QTest::addColumn<QString>("mail");
        QTest::addColumn<int>("minPages");
        QTest::addColumn<int>("maxPages");
        QTest::newRow("a few lines") << "Ahoj,\r\n\r\n> citace\r\nkonec" << 1 << 1;
        QTest::newRow("many short lines") << QString::fromStdString(Lines(200, "radek")) << 3 << 5;
        // One line is one pane line; only wrapping can spread it over pages.
        QTest::newRow("one very wide line")
            << QString::fromStdString(std::string(12000, 'x') + " konec") << 2 << 4;
    }

    void printsThePaneOnAsManyPagesAsItFills() {
        QFETCH(QString, mail);
        QFETCH(int, minPages);
        QFETCH(int, maxPages);
        auto window = WindowShowing(mail.toStdString());
        QVERIFY(window->Commands().acPrint->isEnabled());
        window->Commands().acPrint->trigger();
        QVERIFY(fixture_->messages.isEmpty());
        const int pages = PageCount(pdfPath_);
        QVERIFY2(pages >= minPages && pages <= maxPages, qPrintable(QString::number(pages)));
    }

    void withoutAPrinterNothingIsPrinted() {
        printerInstalled_ = false;
        auto window = WindowShowing("text");
        window->Commands().acPrint->trigger();
        QCOMPARE(fixture_->messages, QStringList{Cz("Nemáte nainstalovanou žádnou tiskárnu.")});
        QCOMPARE(fixture_->kinds.front(), MessageKind::Plain);
        QVERIFY(!QFile::exists(pdfPath_));
    }

    void aPrinterThatWillNotOpenIsReported() {
        pdfPath_ = fixture_->dir.filePath("chybi/tisk.pdf");
        auto window = WindowShowing("text");
        window->Commands().acPrint->trigger();
        QCOMPARE(fixture_->messages, QStringList{Cz("Nepodařilo se inicializovat tiskarnu")});
        QCOMPARE(fixture_->kinds.front(), MessageKind::Error);
    }

    void withNoMessageShownTheCommandIsDisabled() {
        MainWindow window({}, fixture_->SettingsFile());
        window.show();
        QVERIFY(!window.Commands().acPrint->isEnabled());
    }
};

QTEST_MAIN(PrintCommandTest)
#include "PrintCommandTest.moc"
