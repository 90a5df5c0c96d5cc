// "&Přidat data" (acAddFile): asks for the kind of input and the file or directory, settles the
// attachment directory of this import, and runs the import in its progress dialog while the
// grid is detached from the table; afterwards the table is opened again with its new rows.
#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "import/ImportRun.h"

namespace tolvaro::gui {

class MainWindow;
class TfGetKindOfFile;

class ImportCommand : public QObject {
    Q_OBJECT

  public:
    explicit ImportCommand(MainWindow& window);

    TfGetKindOfFile* KindDialog() const { return fGetKindOfFile_; }

  private:
    void acAddFileExecute();
    std::optional<std::string> ChooseMailboxFile();
    std::optional<std::string> ChooseArchiveDirectory();
    std::optional<std::string> AttachmentDirectory();
    void RunImport(const import::ImportRequest& request);

    MainWindow& window_;
    TfGetKindOfFile* fGetKindOfFile_;
};

}  // namespace tolvaro::gui
