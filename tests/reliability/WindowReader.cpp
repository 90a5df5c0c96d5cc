// The window as a reader of a database another program writes: opens the database given on the
// command line offscreen, as a user opens it, and succeeds when the message list shows exactly
// the expected number of messages and no message box was raised (a locked database would raise
// one, or leave the list empty).
//
//   tolvaro_window_reader DATABASE MESSAGES SETTINGS_FILE
#include <QApplication>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/util/QtText.h"
#include "gui/util/UserPrompts.h"
#include "gui/viewer/MainWindow.h"

namespace {

// Keeps the texts of the boxes instead of showing them; a box is never answered yes.
struct BoxCollector : tolvaro::gui::DesktopPrompts {
    bool ShowMessage(QWidget*, tolvaro::gui::MessageKind, const QString& text) override {
        boxes << text;
        return false;
    }
    QStringList boxes;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DATABASE MESSAGES SETTINGS_FILE\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BoxCollector prompts;
    const long expected = std::strtol(argv[2], nullptr, 10);
    int status = 0;
    {
        tolvaro::gui::MainWindow window(std::vector<std::string>{argv[1]}, argv[3], &prompts);
        window.show();
        window.OpenDatabaseFromCommandLine();
        const auto* grid = window.findChild<QTableView*>("messageGrid");
        const long shown = grid && grid->model() ? grid->model()->rowCount() : -1;
        if (shown != expected) {
            std::fprintf(stderr, "the window lists %ld messages, not %ld\n", shown, expected);
            status = 1;
        }
    }
    for (const QString& box : prompts.boxes) {
        std::fprintf(stderr, "the window said: %s\n", qPrintable(box));
        status = 1;
    }
    return status;
}
