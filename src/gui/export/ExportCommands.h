// "Exportovat do mbox…" and "Exportovat do PDF…": the found set, or the current message when
// there is no found set, written to a standard mbox file (on a worker thread with its own
// connection, behind a progress window with Stop; a stopped export leaves no file) or printed
// into one PDF document, every message on its own page with its subject, author and date.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/export/MboxExport.h"
#include "core/store/MessageStore.h"
#include "core/util/TextEncoding.h"
#include "gui/viewer/TextPrinter.h"

namespace tolvaro::gui {

class WindowServices;

// A stored message, its texts in the database's encoding, as the printout shows it: the head's
// fields and the lines as the pane holds them (its first line empty).
PrintedMessage PrintedOf(const store::MessageRecord& record, TextEncoding texts);

class ExportCommands : public QObject {
    Q_OBJECT
  public:
    explicit ExportCommands(WindowServices& window);

    // The messages an export takes: the found set when there is one, else the current message.
    std::vector<int32_t> MessagesToExport() const;

  private:
    void ExportMbox();
    void ExportPdf();
    // The file to export into, chosen where the last one of the same export was (its folder
    // remembered under folderKey of [Path]).
    QString ChooseTarget(const char* folderKey, const char* caption, const char* filter,
                         const char* extension);
    exporting::ExportOutcome RunMboxExport(const std::vector<int32_t>& ids,
                                           const std::string& path);
    // Prints the messages into the PDF file; returns how many, or nothing when stopped or
    // failed (the failure already told).
    std::optional<int> PrintPdf(const std::vector<int32_t>& ids, const QString& path);

    WindowServices& window_;
};

// The name with the extension (".mbox", ".pdf") appended when its file name has none.
QString WithExtension(const QString& path, const char* extension);

}  // namespace tolvaro::gui
