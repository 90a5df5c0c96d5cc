// The text of a PDF file read back with pdftotext (poppler-utils), page by page, to check what
// a printout put on its pages.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace tolvaro::gui::testing {

// The PDF's text, page by page (pdftotext ends each page with a form feed).
inline QStringList PdfPages(const QString& pdfPath) {
    const QString tool = QStandardPaths::findExecutable("pdftotext");
    if (tool.isEmpty()) return {"pdftotext (poppler-utils) is missing"};
    QProcess process;
    process.start(tool, {"-layout", "-enc", "UTF-8", pdfPath, "-"});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

}  // namespace tolvaro::gui::testing
