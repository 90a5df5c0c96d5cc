// The message pane over the same Czech mail stored in code page 1250 and in UTF-8: rendering a
// long message into the pane (every line cut into text, links and find-in-text words) with and
// without words to mark, and one F3 that has to look through the whole pane for a word at its
// end. Each UTF-8 figure is given as a multiple of the code page's, measured in the same run.
//
//   tolvaro_pane_bench [LINES]        20000 lines (about 1 MB) unless told; best of 5 runs
#include <QApplication>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Timing.h"
#include "core/search/FindInText.h"
#include "core/util/TextEncoding.h"
#include "gui/util/QtText.h"
#include "gui/util/TextOffsets.h"
#include "gui/viewer/MessageView.h"

namespace {

using namespace tolvaro;

// Lines of a discussion with quotes, links and the searched word now and then; the last line
// holds the word F3 is sent to find.
std::string CzechMail(int lines) {
    const char* kinds[] = {
        "Dobrý den, posílám výsledky měření z úterní schůzky, viz http://example.cz/měření",
        "> Příliš žluťoučký kůň úpěl ďábelské ódy, a kočka se na to dívala z okna.",
        "Zálohování databáze proběhlo v pořádku, čeština v předmětech se zobrazuje správně.",
        "S pozdravem Jiří Čermák, správce konference a několika dalších serverů v síti.",
    };
    std::string mail;
    for (int line = 0; line + 1 < lines; ++line) {
        mail += kinds[line % 4];
        mail += "\r\n";
    }
    mail += "Poslední řádek: hledané slovo je ŽLUŤÁSEK.\r\n";
    return mail;
}

struct Figures {
    double renderMarked = 0;
    double renderPlain = 0;
    double findAtTheEnd = 0;
};

double Best(const std::vector<double>& runs) {
    return *std::min_element(runs.begin(), runs.end());
}

double RenderSeconds(QTextEdit& pane, const std::string& mail, const gui::DisplayStyle& style) {
    gui::MessageView view(&pane);
    return bench::Time([&] {
               view.Render(mail, style, {});
               while (view.Rendering()) QApplication::processEvents();
           })
        .wall;
}

// What F3 does in the window: the pane's text in the database's encoding, the hit found from
// the caret on and mapped back to the pane's positions.
double FindSeconds(const QTextEdit& pane, const std::vector<std::string>& words,
                   TextEncoding texts) {
    return bench::Time([&] {
               const QString shown = pane.toPlainText();
               const std::string text = gui::FromQt(shown, texts);
               const auto hit = search::FindNextInText(text, gui::ByteOffsetAt(shown, 0, texts),
                                                       words, true, texts);
               if (!hit || gui::PositionOfByte(shown, hit->position, texts) <= 0) std::abort();
           })
        .wall;
}

Figures Measure(const std::string& utf8Mail, TextEncoding texts, int runs) {
    const std::string mail = text::FromUtf8(utf8Mail, texts);
    const std::vector<std::string> words = {text::FromUtf8("kočka", texts),
                                            text::FromUtf8("zálohování", texts)};
    const std::vector<std::string> last = {text::FromUtf8("žluťásek", texts)};
    QTextEdit pane;
    pane.resize(900, 700);
    pane.show();
    gui::DisplayStyle marked;
    marked.findWords = words;
    marked.ignoreDiacritics = true;
    marked.texts = texts;
    gui::DisplayStyle plain = marked;
    plain.findWords.clear();

    std::vector<double> renderMarked, renderPlain, find;
    for (int run = 0; run < runs; ++run) {
        renderPlain.push_back(RenderSeconds(pane, mail, plain));
        renderMarked.push_back(RenderSeconds(pane, mail, marked));
        find.push_back(FindSeconds(pane, last, texts));
    }
    return {Best(renderMarked), Best(renderPlain), Best(find)};
}

void Row(const char* step, double cp1250, double utf8) {
    std::printf("| %s | %.1f | %.1f | %.2f |\n", step, cp1250 * 1000, utf8 * 1000, utf8 / cp1250);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 20000;
    const std::string mail = CzechMail(lines);
    constexpr int kRuns = 5;
    const Figures cp1250 = Measure(mail, TextEncoding::Cp1250, kRuns);
    const Figures utf8 = Measure(mail, TextEncoding::Utf8, kRuns);

    std::printf("Message: %d lines, %zu bytes in UTF-8; best of %d runs\n\n", lines, mail.size(),
                kRuns);
    std::printf(
        "| Step | code page 1250 ms | UTF-8 ms | UTF-8 / code page |\n|---|---:|---:|---:|\n");
    Row("render, no words to mark", cp1250.renderPlain, utf8.renderPlain);
    Row("render, two words marked (diacritics ignored)", cp1250.renderMarked, utf8.renderMarked);
    Row("F3 to a word on the last line", cp1250.findAtTheEnd, utf8.findAtTheEnd);
    return 0;
}
