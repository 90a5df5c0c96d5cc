// What the window tests share: a window over a real database in a temporary directory, given
// scripted prompts that capture the message boxes, and answers to modal dialogs given from the
// event loop they run in.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedPrompts.h"
#include "core/search/SelectionFile.h"
#include "core/store/MessageStore.h"
#include "core/util/Cp1250.h"
#include "core/util/TextEncoding.h"
#include "gui/search/SearchCommands.h"
#include "gui/util/FileChooser.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/viewer/MainWindow.h"

namespace tolvaro::gui::testing {

struct TestMessage {
    const char* subject;  // UTF-8
    const char* mail;     // UTF-8
    const char* author = "Autor";
};

class WindowFixture {
  public:
    WindowFixture() {
        // The marks of databases open in a window stay among this test's files, so that a
        // window of another test running beside it can never meet them.
        QDir(dir.path()).mkdir("runtime");
        QFile::setPermissions(dir.filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath("runtime")));
        prompts.messageBox = [this](MessageKind kind, const QString&, const QString& text) {
            messages << text;
            kinds.push_back(kind);
            return true;
        };
    }

    std::string PathOf(const QString& name) const { return PathFromQt(dir.filePath(name)); }
    std::string SettingsFile() const { return PathOf("tolvaro.ini"); }

    // A database of the messages in ID order 1, 2, 3..., their texts in the format's encoding.
    std::string DatabaseWith(const std::vector<TestMessage>& list,
                             const QString& name = QStringLiteral("konf.db"),
                             int32_t format = store::kCreatedFormat) const {
        const std::string path = PathOf(name);
        store::MessageStore::Create(path, format);
        auto store = store::MessageStore::Open(path);
        const TextEncoding texts = store.Texts();
        store::MessageWriter writer(store);
        int day = 1;
        for (const TestMessage& message : list)
            writer.Insert(text::FromUtf8(message.subject, texts),
                          text::FromUtf8(message.author, texts),
                          std::to_string(day++) + " Jan 2003", text::FromUtf8(message.mail, texts));
        writer.Commit();
        return path;
    }

    // A shown window started as the command line would start it: with no database, with one, or
    // with any other parameters.
    // The observer, when given, hears the long work of the window from its start on.
    std::unique_ptr<MainWindow> NewWindow(const std::vector<std::string>& parameters = {},
                                          WorkObserver* observer = nullptr) {
        auto window = std::make_unique<MainWindow>(parameters, SettingsFile(), &prompts);
        window->ObserveWork(observer);
        window->show();
        window->OpenDatabaseFromCommandLine();
        return window;
    }
    std::unique_ptr<MainWindow> NewWindow(const std::string& database,
                                          WorkObserver* observer = nullptr) {
        return NewWindow(std::vector<std::string>{database}, observer);
    }

    // The IDs become the found set as a user makes one: a selection file of them loaded through
    // "Načíst výběr". The file chooser is the test's again afterwards.
    void LoadSelection(MainWindow& window, const std::vector<int32_t>& ids) {
        const QString file = dir.filePath(QStringLiteral("nacteny.sel"));
        if (!search::WriteSelectionFile(PathFromQt(file), ids))
            qFatal("The selection file %s was not written", qPrintable(file));
        const auto chooser = std::exchange(prompts.fileChooser,
                                           [file](QWidget*, const FileRequest&) { return file; });
        window.Commands().loadSelection->trigger();
        prompts.fileChooser = chooser;
    }

    static SearchCommands* CommandsOf(const MainWindow& window) {
        return window.findChild<SearchCommands*>();
    }

    QTemporaryDir dir;
    // The window's; NewWindow gives them.
    ScriptedPrompts prompts;
    QStringList messages;
    std::vector<MessageKind> kinds;
};

// Calls answer with the dialog of the type once it is the active modal window; the dialog's
// exec() is running then, so the answer can fill it and press its buttons.
template <typename Dialog>
void WhenShown(std::function<void(Dialog&)> answer) {
    // The application owns the timer, so that a watch that never ends goes with the application.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        answer(*dialog);
    });
    timer->start();
}

// Calls look at every turn of the event loop until it returns true.
inline void Watch(std::function<bool()> look) {
    // The application owns the timer, so that a watch that never ends goes with the application.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, look] {
        if (!look()) return;
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

}  // namespace tolvaro::gui::testing
