// What the tests of a message's original share: a database of today's format filled from an
// mbox file through the core's import, whose first message carries a binary attachment and a
// body byte that is no UTF-8, and a database of the earlier format, which keeps no originals.
#pragma once

#include <sqlite3.h>
#include <QByteArray>
#include <QFile>
#include <string>

#include "WindowFixture.h"
#include "core/import/ImportRun.h"
#include "core/settings/ImportRules.h"
#include "core/store/MessageStore.h"
#include "core/store/Sqlite.h"

namespace tolvaro::gui::testing {

// 48 KB of every byte value, NUL and the bytes no text holds among them.
inline std::string AttachmentBytes() {
    std::string bytes(48 * 1024, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) % 256);
    return bytes;
}

// The first message declares windows-1250 and holds "č" as that code page's byte 0xE8; its
// attachment's name is UTF-8 by RFC 2231. The second has no attachment.
inline std::string MboxWithAttachment() {
    QByteArray base64 = QByteArray::fromStdString(AttachmentBytes()).toBase64();
    QByteArray lines;
    for (qsizetype at = 0; at < base64.size(); at += 76) lines += base64.mid(at, 76) + "\n";
    std::string mbox =
        "From jana@example.cz Mon Jan  4 10:00:00 2027\n"
        "From: Jana <jana@example.cz>\n"
        "Subject: Faktura\n"
        "Date: Mon, 4 Jan 2027 10:00:00 +0100\n"
        "Message-ID: <faktura@example.cz>\n"
        "MIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"hranice\"\n"
        "\n"
        "--hranice\n"
        "Content-Type: text/plain; charset=windows-1250\n"
        "Content-Transfer-Encoding: 8bit\n"
        "\n"
        "Posílám fakturu, \xE8\xE1stka v p\xF8\xEDloze.\n"
        "\n"
        "--hranice\n"
        "Content-Type: application/pdf\n"
        "Content-Disposition: attachment; filename*=UTF-8''faktura%20%C3%BAnor.pdf\n"
        "Content-Transfer-Encoding: base64\n"
        "\n";
    mbox += lines.toStdString();
    mbox +=
        "--hranice--\n"
        "\n"
        "From petr@example.cz Mon Jan  4 11:00:00 2027\n"
        "From: Petr <petr@example.cz>\n"
        "Subject: Re: Faktura\n"
        "Date: Mon, 4 Jan 2027 11:00:00 +0100\n"
        "Message-ID: <odpoved@example.cz>\n"
        "\n"
        "Děkuji.\n"
        "\n";
    return mbox;
}

// A new database with the mbox's messages, imported as the window's import would.
inline std::string ImportedDatabase(const WindowFixture& fixture) {
    const std::string input = fixture.PathOf("konf.mbox");
    QFile file(PathToQt(input));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray::fromStdString(MboxWithAttachment()));
    file.close();
    const std::string database = fixture.PathOf("konf.db");
    store::MessageStore::Create(database);
    auto store = store::MessageStore::Open(database);
    store::MessageWriter writer(store);
    import::ImportRequest request;
    request.kind = import::InputKind::Mbox;
    request.inputName = input;
    const import::ImportResult result =
        import::RunImport(request, settings::ImportRules{}, writer, import::ImportCallbacks{});
    if (result.failure) qFatal("The test's mbox file did not import");
    return database;
}

// A database as the versions before the originals made it: one message, no originals table.
inline std::string FormatTwoDatabase(const WindowFixture& fixture) {
    const std::string database = fixture.PathOf("stara.db");
    store::MessageStore::Create(database);
    {
        store::Connection db = store::Connection::Open(database, SQLITE_OPEN_READWRITE);
        db.Execute(
            "DROP TABLE originals; DROP TABLE message_fingerprints; DROP INDEX IMessageId;"
            "PRAGMA user_version = 2");
    }
    auto store = store::MessageStore::Open(database);
    store::MessageWriter writer(store);
    writer.Insert("Star\xE1 zpr\xE1va", "Autor", "1 Jan 2003", "Text bez origin\xE1lu.");
    writer.Commit();
    return database;
}

// The bytes of a file the test wrote or had written.
inline std::string ContentOf(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

}  // namespace tolvaro::gui::testing
