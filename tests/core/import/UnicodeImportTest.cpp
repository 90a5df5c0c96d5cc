// The import into a database in UTF-8: mail files keep every character as it was sent; the
// mailbox text file and the web archive, read in code page 1250, are stored as the same
// characters in UTF-8. A database in code page 1250 gets from the same inputs what UTF-8 gives,
// each character the code page lacks substituted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/import/ImportTestSupport.h"
#include "core/store/StoreFormat.h"
#include "core/util/Cp1250.h"

namespace tolvaro::import {
namespace {

using testing::ReadFile;
using testing::RunRecord;
using testing::StoredRow;
using testing::WriteFile;

const std::string kFixtures = std::string(TOLVARO_TEST_SOURCE_DIR) + "/core/import/fixtures/";

StoredRow Substituted(const StoredRow& row) {
    return {cp1250::FromUtf8(row.subject), cp1250::FromUtf8(row.author), cp1250::FromUtf8(row.date),
            cp1250::FromUtf8(row.mail)};
}

StoredRow InUtf8(const StoredRow& row) {
    return {cp1250::ToUtf8(row.subject), cp1250::ToUtf8(row.author), cp1250::ToUtf8(row.date),
            cp1250::ToUtf8(row.mail)};
}

class UnicodeImportTest : public testing::ImportFixture {
  protected:
    UnicodeImportTest() { format_ = store::kFirstFormatInUnicode; }

    RunRecord ImportFile(InputKind kind, const std::string& path) {
        return Import({kind, path, {}, commitInterval_});
    }

    // The rows the input gives in a new database of code page 1250.
    std::vector<StoredRow> RowsInCodePage(InputKind kind, const std::string& path) {
        const std::string database = dir_ / "cp1250.db";
        store::MessageStore::Create(database, store::kFirstFormatKeepingMailWhole);
        auto store = store::MessageStore::Open(database);
        store::MessageWriter writer(store);
        const ImportResult result =
            RunImport({kind, path, {}, commitInterval_}, rules_, writer, {});
        EXPECT_EQ(result.exit, ImportExit::Regular) << testing::FailureOf(result);
        return testing::RowsOf(store);
    }
};

TEST_F(UnicodeImportTest, MailKeepsEveryCharacterAsItWasSent) {
    const std::string mbox =
        "From j@example.com Mon Mar  3 10:00:00 2025\n"
        "From: =?UTF-8?Q?J=C3=B8ran_=CE=A9mega?= <j\xC3\xB8ran@example.com>\n"
        "Subject: [PATCH v2 3/7] =?UTF-8?B?5pel5pys6KqeIPCfmIA=?=\n"
        "Date: Mon, 3 Mar 2025 10:30:00 +0100\n"
        "Message-ID: <1@x>\n"
        "MIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=b\n\n"
        "--b\n"
        "Content-Type: text/plain; charset=UTF-8\n\n"
        "At 10:30\xE2\x80\xAFPM \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xC2\xB1 "
        "\xCE\xBC\n"
        "--b\n"
        "Content-Type: text/html; charset=ISO-8859-2\n\n"
        "<p>&oslash; &#x1F600; \xBE\xE1\xB9</p>\n"
        "--b\n"
        "Content-Type: application/octet-stream\n"
        "Content-Disposition: attachment; filename*=UTF-8''p%C5%99ehled%20%C3%B8.pdf\n\n"
        "xyz\n"
        "--b--\n";
    WriteFile(dir_ / "in.mbox", mbox);
    const RunRecord run = ImportFile(InputKind::Mbox, dir_ / "in.mbox");
    ASSERT_EQ(run.result.exit, ImportExit::Regular) << testing::FailureOf(run.result);
    const std::vector<StoredRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].subject, "[PATCH v2 3/7] 日本語 😀");
    EXPECT_EQ(rows[0].author, "Jøran Ωmega <jøran@example.com>");
    EXPECT_EQ(rows[0].mail,
              "[Příloha v souboru: přehled ø.pdf]\r\n"
              "At 10:30\u202FPM Привет ± μ\r\n"
              "ø 😀 žáš\r\n");
    EXPECT_EQ(RowsInCodePage(InputKind::Mbox, dir_ / "in.mbox"),
              std::vector<StoredRow>{Substituted(rows[0])});
}

// Every mail-file fixture: what a database of code page 1250 stores is what UTF-8 stores, with
// the code page's substitutes; the mailbox text files are stored as the same characters.
TEST_F(UnicodeImportTest, TheCodePageStoresWhatUnicodeStoresSubstituted) {
    struct Input {
        InputKind kind;
        const char* file;
    };
    const Input inputs[] = {
        {InputKind::Mbox, "mbox-folded-and-encoded-subjects.mbox"},
        {InputKind::Mbox, "mbox-html-only.mbox"},
        {InputKind::Mbox, "mbox-real-world.mbox"},
        {InputKind::Mbox, "mbox-rfc2231-attachment-names.mbox"},
        {InputKind::Mbox, "mbox-utf8-and-iso-8859-2-bodies.mbox"},
        {InputKind::MailboxFile, "multipart-with-attachment.txt"},
        {InputKind::Mbox, "mailman-2003-March.txt"},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.file);
        // A database of its own for each input.
        std::filesystem::remove(database_);
        std::filesystem::remove(dir_ / "cp1250.db");
        store::MessageStore::Create(database_, format_);
        const std::string path = kFixtures + input.file;
        const RunRecord run = ImportFile(input.kind, path);
        ASSERT_EQ(run.result.exit, ImportExit::Regular) << testing::FailureOf(run.result);
        const std::vector<StoredRow> unicode = Rows();
        ASSERT_FALSE(unicode.empty());
        const std::vector<StoredRow> codePage = RowsInCodePage(input.kind, path);
        ASSERT_EQ(codePage.size(), unicode.size());
        for (size_t i = 0; i < unicode.size(); ++i) {
            EXPECT_TRUE(text::IsValidUtf8(unicode[i].mail)) << i;
            if (input.kind == InputKind::MailboxFile)
                EXPECT_EQ(unicode[i], InUtf8(codePage[i])) << i;
            else
                EXPECT_EQ(Substituted(unicode[i]), codePage[i]) << i;
        }
        // Read again, every message is found stored: the converted fields are compared.
        const RunRecord again = ImportFile(input.kind, path);
        EXPECT_EQ(again.result.final.skippedCount, static_cast<int64_t>(unicode.size()));
    }
}

}  // namespace
}  // namespace tolvaro::import
