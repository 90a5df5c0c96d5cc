// Tolvaro: the window.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "gui/util/ExceptionDialog.h"
#include "gui/util/Icons.h"
#include "gui/util/QtText.h"
#include "gui/viewer/MainWindow.h"

namespace {

// Qt's own dialogs (files, fonts, printing) speak Czech like the rest of the program.
void InstallCzechTranslation(QApplication& app) {
    // The application owns the translator, since installing does not take ownership and the object
    // must outlive every dialog. If no Czech file loads, it is not installed and Qt's dialogs keep
    // their built-in texts.
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Czech), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

}  // namespace

// The application object comes first because icons and widgets need it. The first argument, the
// program's own name, is dropped, and the database is opened once the window is shown but before
// the event loop starts.
int main(int argc, char** argv) {
    tolvaro::gui::TolvaroApplication app(argc, argv);
    QApplication::setApplicationName("Tolvaro");
    QApplication::setApplicationVersion(TOLVARO_VERSION);
    QApplication::setWindowIcon(tolvaro::gui::ApplicationIcon());
    QGuiApplication::setDesktopFileName("tolvaro");
    InstallCzechTranslation(app);

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    std::vector<std::string> parameters;
    for (const QString& argument : arguments)
        parameters.push_back(tolvaro::gui::PathFromQt(argument));

    tolvaro::gui::MainWindow window(parameters);
    window.show();
    window.OpenDatabaseFromCommandLine();
    return QApplication::exec();
}
