// "&Přidat data" (addData): asks for the kind of input and the file or directory, settles the
// attachment directory of this import, and runs the import in its progress dialog while the
// grid is detached from the table; afterwards the table is opened again with its new rows.
// An input that arrives by itself (dropped onto the window, or given to the program by a file
// manager) goes the same way, with its recognised kind offered in the kind dialog; a chosen
// input's recognised kind is offered too, once it is chosen, when it differs from the kind asked
// for before.
#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "core/import/ImportRun.h"

namespace tolvaro::gui {

class WindowServices;
class KindDialog;

class ImportCommand : public QObject {
    Q_OBJECT

  public:
    explicit ImportCommand(WindowServices& window);

    KindDialog* KindWindow() const { return kindDialog_; }

    // Imports a file or directory the user did not choose through the command: into the open
    // database, or into one the user names first when none is open (a new one proposed, named
    // after the input); without one the status bar says that nothing was imported.
    void ImportInput(const std::string& path);

  protected:
    // Files and folders dropped onto the window.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void AddData();
    std::optional<std::string> ChooseMailboxFile(import::InputKind kind);
    std::optional<std::string> ChooseArchiveDirectory();
    // The kind dialog with the kind checked, the choice remembered for the next time.
    std::optional<import::InputKind> AskKind(import::InputKind offered);
    import::InputKind RememberedKind() const;
    import::InputKind KindToOffer(const std::string& path) const;
    std::optional<import::InputKind> ConfirmedKind(const std::string& input,
                                                   import::InputKind chosen);
    bool OpenTargetDatabase(const std::string& input);
    // Remembers the chosen file's folder under the key of [Path], for the next choice.
    void RememberFolder(const char* key, const QString& chosen);
    std::optional<std::string> AttachmentDirectory();
    void RunImport(const import::ImportRequest& request);

    WindowServices& window_;
    KindDialog* kindDialog_;
};

}  // namespace tolvaro::gui
