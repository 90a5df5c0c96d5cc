#include "gui/export/ExportCommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <filesystem>
#include <optional>

#include "core/settings/RecentFiles.h"
#include "core/store/MessageStore.h"
#include "core/util/UserError.h"
#include "core/viewer/LineSegments.h"
#include "gui/util/FileChooser.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/ProgressWindow.h"
#include "gui/util/QtText.h"
#include "gui/util/WorkRunner.h"
#include "gui/viewer/CommandSet.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/TextPrinter.h"
#include "gui/viewer/WindowServices.h"

namespace tolvaro::gui {

namespace {

// Each export remembers its own folder; the PDF's starts where the mbox export went before it
// had one, as both once shared that key.
const char* const kMboxExportKey = "Export";
const char* const kPdfExportKey = "ExportPdf";

QString ExportedText(int64_t written) {
    return Cz("Exportováno zpráv: %1").arg(written);
}

}  // namespace

PrintedMessage PrintedOf(const store::MessageRecord& record, TextEncoding texts) {
    PrintedMessage message;
    message.subject = ToQt(record.subject, texts);
    message.author = ToQt(record.author, texts);
    message.date = ToQt(record.date, texts);
    message.lines << QString();
    for (const std::string& line : viewer::SplitMailLines(record.mail))
        message.lines << ToQt(line, texts);
    return message;
}

QString WithExtension(const QString& path, const char* extension) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.contains(QLatin1Char('.')) ? path : path + QLatin1String(extension);
}

ExportCommands::ExportCommands(WindowServices& window)
    : QObject(window.DialogParent()), window_(window) {
    setObjectName("exportCommands");
    connect(window.Commands().exportMbox, &QAction::triggered, this,
            [this] { ShowFailuresOf(window_.DialogParent(), [this] { ExportMbox(); }); });
    connect(window.Commands().exportPdf, &QAction::triggered, this,
            [this] { ShowFailuresOf(window_.DialogParent(), [this] { ExportPdf(); }); });
}

std::vector<int32_t> ExportCommands::MessagesToExport() const {
    SessionModel& model = window_.Model();
    if (!model.IsOpen()) return {};
    if (model.HasFoundSet()) return model.Search().found.Ids();
    const store::MessageCursor& cursor = model.Cursor();
    if (cursor.RecordCount() == 0) return {};
    return {cursor.CurrentId()};
}

QString ExportCommands::ChooseTarget(const char* folderKey, const char* caption, const char* filter,
                                     const char* extension) {
    const std::string settingsPath = window_.SettingsPath();
    const QString directory = PathToQt(settings::ReadPath(
        settingsPath, folderKey,
        settings::ReadPath(settingsPath, kMboxExportKey, PathFromQt(QDir::homePath()))));
    // The caption says which messages go out, as the choice is the program's.
    const QString what =
        window_.Model().HasFoundSet()
            ? Cz("vyhovující zprávy (%1)").arg(window_.Model().Search().found.Count())
            : Cz("aktuální zpráva");
    const QString chosen = ChooseFile(
        window_.DialogParent(), {Cz(caption) + Cz(" – ") + what, directory, Cz(filter), true});
    if (chosen.isEmpty()) return {};
    try {
        settings::WritePath(window_.SettingsPath(), folderKey,
                            PathFromQt(QFileInfo(chosen).absolutePath()));
    } catch (const UserError&) {
        // The directory is only remembered for the next time; the export goes on.
    }
    return WithExtension(chosen, extension);
}

void ExportCommands::ExportMbox() {
    const std::vector<int32_t> ids = MessagesToExport();
    if (ids.empty()) return;
    const QString target =
        ChooseTarget(kMboxExportKey, "Exportovat do mbox",
                     "Soubory mbox (*.mbox)|*.mbox|Všechny soubory (*.*)|*.*", ".mbox");
    if (target.isEmpty()) return;
    const exporting::ExportOutcome outcome = RunMboxExport(ids, PathFromQt(target));
    window_.ShowStatusText(outcome.status == exporting::ExportStatus::Stopped
                               ? Cz("Export byl zastaven.")
                               : ExportedText(outcome.written));
}

// The export reads through a connection of its own on a worker thread, behind a progress window
// modal to the whole program, so that the overview cannot change the found set meanwhile. Without a
// second connection (the file moved away, or this connection holding a transaction) it reads on
// this thread.
exporting::ExportOutcome ExportCommands::RunMboxExport(const std::vector<int32_t>& ids,
                                                       const std::string& path) {
    store::MessageStore& store = window_.Model().Reader();
    std::optional<store::MessageStore> connection = store.ReaderForAnotherThread();
    if (!connection) return exporting::ExportToMbox(store, ids, path);

    ProgressWindow progress(window_.DialogParent(),
                            {.objectName = "exportProgress",
                             .title = Cz("Export do mbox"),
                             .label = Cz("Exportuji zprávy do souboru mbox...")});
    WorkRunner run(progress, window_.Observer());
    exporting::ExportHooks hooks;
    hooks.every = std::max<int64_t>(1, static_cast<int64_t>(ids.size()) / 200);
    hooks.progress = [&run](const exporting::ExportProgress& at) {
        return run.Report(at.done, at.total);
    };
    return run.Run([&] { return exporting::ExportToMbox(*connection, ids, path, hooks); });
}

void ExportCommands::ExportPdf() {
    const std::vector<int32_t> ids = MessagesToExport();
    if (ids.empty()) return;
    const QString target =
        ChooseTarget(kPdfExportKey, "Exportovat do PDF",
                     "Dokumenty PDF (*.pdf)|*.pdf|Všechny soubory (*.*)|*.*", ".pdf");
    if (target.isEmpty()) return;
    const std::optional<int> printed = PrintPdf(ids, target);
    if (printed) window_.ShowStatusText(ExportedText(*printed));
}

// The printout goes into a temporary file beside the target, which takes the target's name only
// when every message was printed: a stop or a failure leaves any old file as it was. The
// messages are printed one per turn of the window's event loop, so that the progress window
// shows and its Stop is heard; the store's connection stays on this thread.
std::optional<int> ExportCommands::PrintPdf(const std::vector<int32_t>& ids, const QString& path) {
    const QString partial =
        path + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(QFileInfo(path).completeBaseName());
    printer.setOutputFileName(partial);

    // The file is made first, so that a place that cannot take it is told as the mbox export
    // tells it, not as a printer that failed.
    if (QFile probe(partial); !probe.open(QIODevice::WriteOnly))
        throw UserError(Failure(FailureCode::ExportNotCreated, PathFromQt(path)));

    store::MessageStore& store = window_.Model().Reader();
    std::optional<Printout> printout(std::in_place, printer, window_.DialogParent());
    if (!printout->Begin()) {
        QFile::remove(partial);
        return std::nullopt;
    }
    const int total = static_cast<int>(ids.size());
    ProgressWindow progress(window_.DialogParent(),
                            {.objectName = "pdfProgress",
                             .title = Cz("Export do PDF"),
                             .label = Cz("Tisknu zprávy do souboru PDF...")});
    WorkRunner run(progress, window_.Observer());
    int done = 0;
    int printed = 0;
    bool whole = true;
    try {
        run.RunInTurns([&] {
            if (done == total) return false;
            const store::MessageRecord record = store.Fetch(ids[static_cast<size_t>(done++)]);
            // A message deleted meanwhile is left out, as the mbox export leaves it out.
            if (record.id != 0) {
                if (!printout->Add(PrintedOf(record, store.Texts()))) {
                    whole = false;
                    return false;
                }
                ++printed;
            }
            run.Report(done, total);
            return true;
        });
    } catch (...) {
        printout.reset();
        QFile::remove(partial);
        throw;
    }

    if (run.StopRequested() || !whole || !printout->End()) {
        printout.reset();
        QFile::remove(partial);
        if (run.StopRequested()) window_.ShowStatusText(Cz("Export byl zastaven."));
        return std::nullopt;
    }
    printout.reset();
    std::error_code renamed;
    std::filesystem::rename(PathFromQt(partial), PathFromQt(path), renamed);
    if (renamed) {
        QFile::remove(partial);
        throw UserError(Failure(FailureCode::ExportNotWritten, PathFromQt(path)));
    }
    return printed;
}

}  // namespace tolvaro::gui
