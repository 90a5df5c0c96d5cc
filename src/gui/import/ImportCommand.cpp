#include "import/ImportCommand.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>

#include "import/AddFileDialog.h"
#include "import/KindDialog.h"
#include "settings/RecentFiles.h"
#include "util/FileChooser.h"
#include "util/MessageBoxes.h"
#include "util/QtText.h"
#include "util/TextHelpers.h"
#include "util/UserError.h"
#include "viewer/MainWindow.h"

namespace tolvaro::gui {
namespace {

const char* const kNewsFileKey = "NewsFile";
const QString kMailboxFilter =
    QStringLiteral("Textové soubory (*.txt)|*.txt|Všechny soubory (*.*)|*.*");

bool InputExists(const import::ImportRequest& request) {
    std::error_code error;
    const std::filesystem::path input(request.inputName);
    return request.kind == import::InputKind::MailboxFile
               ? std::filesystem::is_regular_file(input, error)
               : std::filesystem::is_directory(input, error);
}

QString UnusableAttachmentDirectoryQuestion(const std::string& directory) {
    return Cz("Název adresáře, kam se mají přílohy ukládat je neplatný.\rAdresář: ") +
           PathToQt(directory) + "\r" + Cz("Přílohy se proto nebudou ukládat.") + "\r" + "\r" +
           Cz("Pokračovat s tímto nastavením?");
}

}  // namespace

ImportCommand::ImportCommand(MainWindow& window)
    : QObject(&window), window_(window), fGetKindOfFile_(new TfGetKindOfFile(&window)) {
    connect(window.Commands().acAddFile, &QAction::triggered, this, [this] {
        acAddFileExecute();
        window_.UpdateCommands();
    });
}

void ImportCommand::acAddFileExecute() {
    if (!window_.Session().IsOpen()) return;
    const std::optional<import::InputKind> kind = ActiveKindChooser()(*fGetKindOfFile_);
    if (!kind) return;
    const std::optional<std::string> input =
        *kind == import::InputKind::MailboxFile ? ChooseMailboxFile() : ChooseArchiveDirectory();
    if (!input) return;
    const std::optional<std::string> attachmentDir = AttachmentDirectory();
    if (!attachmentDir) return;
    const import::ImportRequest request{*kind, *input, *attachmentDir};
    if (!InputExists(request)) return;
    RunImport(request);
}

// The choice starts where the last one was made, and a choice is remembered at once, even if
// the command then goes no further.
std::optional<std::string> ImportCommand::ChooseMailboxFile() {
    const std::string start =
        settings::ReadPath(window_.SettingsPath(), kNewsFileKey, PathFromQt(QDir::homePath()));
    const QString chosen =
        ActiveFileChooser()(&window_, {Cz("Otevřít"), PathToQt(start), kMailboxFilter, false});
    if (chosen.isEmpty()) return std::nullopt;
    try {
        settings::WritePath(window_.SettingsPath(), kNewsFileKey,
                            PathFromQt(QFileInfo(chosen).absolutePath()));
    } catch (const UserError& failure) {
        ShowError(&window_, std::string(failure.what()));
    }
    return PathFromQt(chosen);
}

std::optional<std::string> ImportCommand::ChooseArchiveDirectory() {
    const QString chosen = ActiveDirectoryChooser()(&window_, Cz("Výběr adresáře"), QString());
    if (chosen.isEmpty()) return std::nullopt;
    return PathFromQt(chosen);
}

// The settings' directory when attachments are to be saved; an unusable one means an import
// without attachments, if the user agrees. Nothing when the user declines.
std::optional<std::string> ImportCommand::AttachmentDirectory() {
    const settings::TAppSettings& values = window_.AppSettings();
    const std::string directory = values.saveAttach ? values.attachDir : std::string();
    if (directory.empty() || DirectoryUsable(directory)) return directory;
    if (!AskYesNo(&window_, UnusableAttachmentDirectoryQuestion(directory))) return std::nullopt;
    return std::string();
}

void ImportCommand::RunImport(const import::ImportRequest& request) {
    {
        TfAddFile fAddFile(window_.Session(), window_.AppSettings(), request, &window_);
        window_.DetachView();
        fAddFile.exec();
        window_.AttachView();
    }
    window_.OpenTable();
}

}  // namespace tolvaro::gui
