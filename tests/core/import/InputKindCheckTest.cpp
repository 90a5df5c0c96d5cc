#include "core/import/InputKindCheck.h"

#include <zlib.h>

#include <filesystem>

#include "../settings/TempDirTest.h"
#include "core/util/Cp1250.h"

namespace tolvaro::import {
namespace {

namespace fs = std::filesystem;

class InputKindCheckTest : public settings::TempDirTest {
  protected:
    void WriteGzip(const std::string& path, const std::string& bytes) {
        gzFile file = gzopen(path.c_str(), "wb");
        gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
        gzclose(file);
    }
    void MakeDirs(const std::string& path) { fs::create_directories(PathOf(path)); }
    // The start of the message, in UTF-8; empty when the input fits its kind.
    std::string Told(InputKind kind, const std::string& name) {
        const auto message = InputKindMismatch(kind, PathOf(name));
        return message ? cp1250::ToUtf8(*message) : std::string();
    }
};

TEST_F(InputKindCheckTest, EachKindIsToldWhatItExpected) {
    WriteBytes(PathOf("mbox"), "From jan@x.cz Mon Mar  3 10:00:00 2003\nSubject: s\n\nb\n");
    WriteBytes(PathOf("empty.mbox"), "");
    WriteBytes(PathOf("export.txt"), "From: Jan\nSubject: s\n\nb\nFrom here on\n");
    WriteBytes(PathOf("short"), "Fro");
    WriteGzip(PathOf("2003-March.txt.gz"), "From jan at x.cz  Mon Mar  3 10:00:00 2003\n");
    WriteGzip(PathOf("export.txt.gz"), "Date: 1 Mar 2003\n");
    MakeDirs("archiv/MAR/03");
    WriteBytes(PathOf("archiv/MAR/03/dlfaaaaa.htm"), "<title>x</title>\n");
    MakeDirs("prazdny");
    MakeDirs("pipermail/2003-March");
    WriteBytes(PathOf("pipermail/2003-March/thread.html"), "<html>\n");
    MakeDirs("mhonarc");
    WriteBytes(PathOf("mhonarc/maillist.html"), "<html>\n");
    MakeDirs("stahnute");
    WriteGzip(PathOf("stahnute/2003-March.txt.gz"), "From a\n");
    MakeDirs("Maildir/cur");
    MakeDirs("jen-new/new");

    struct Case {
        InputKind kind;
        const char* input;
        const char* told;  // the message's start; "" when the input fits
    } const cases[] = {
        {InputKind::Mbox, "mbox", ""},
        {InputKind::Mbox, "empty.mbox", ""},
        {InputKind::Mbox, "2003-March.txt.gz", ""},
        {InputKind::Mbox, "chybi.mbox", ""},  // the run tells a missing file itself
        {InputKind::Mbox, "export.txt", "Soubor není poštovní schránka mbox"},
        {InputKind::Mbox, "short", "Soubor není poštovní schránka mbox"},
        {InputKind::Mbox, "export.txt.gz", "Soubor není poštovní schránka mbox"},
        {InputKind::WebArchive, "archiv", ""},
        {InputKind::WebArchive, "chybi", ""},
        {InputKind::WebArchive, "prazdny", "V adresáři není žádná stránka webového archivu"},
        {InputKind::WebArchive, "pipermail", "Adresář obsahuje webový archiv jiného druhu"},
        {InputKind::WebArchive, "mhonarc", "Adresář obsahuje webový archiv jiného druhu"},
        {InputKind::WebArchive, "stahnute", "Adresář obsahuje webový archiv jiného druhu"},
        {InputKind::Maildir, "Maildir", ""},
        {InputKind::Maildir, "jen-new", ""},
        {InputKind::Maildir, "chybi", ""},
        {InputKind::Maildir, "prazdny", "Adresář není složka Maildir"},
        {InputKind::Maildir, "archiv", "Adresář není složka Maildir"},
        {InputKind::MailboxFile, "export.txt", ""},
        {InputKind::MailboxFile, "short", ""},
    };
    for (const Case& c : cases) {
        const std::string told = Told(c.kind, c.input);
        EXPECT_TRUE(told.starts_with(c.told) && told.empty() == (*c.told == '\0'))
            << c.input << " as kind " << static_cast<int>(c.kind) << ": " << told;
        // The message names the input, so the user sees which one was meant.
        if (!told.empty()) {
            EXPECT_NE(told.find(PathOf(c.input)), std::string::npos) << told;
        }
    }
}

}  // namespace
}  // namespace tolvaro::import
