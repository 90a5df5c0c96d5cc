// A Maildir folder (Maildir.h): one message a file, in delivery order, parsed by the rules of
// mail on the run's workers.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/import/ImportSession.h"
#include "core/import/readers/InputReader.h"
#include "core/import/readers/Maildir.h"
#include "core/util/Cp1250.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::import {
namespace {

namespace fs = std::filesystem;

// The whole file is the message.
void ReadMessage(ImportSession& session) {
    session.ReadMailFileHeader();
    while (!session.Reader().AtEnd()) {
        session.ReadBodyLine();
        session.AppendMessageLine();
    }
    session.FailWhenReadFailed();
}

class MaildirReader final : public InputReader {
  public:
    InputKind Kind() const override { return InputKind::Maildir; }
    std::string_view Id() const override { return "maildir"; }
    bool ReadsDirectory() const override { return true; }

    bool Recognizes(const std::string& path) const override {
        std::error_code error;
        return fs::is_directory(path, error) && IsMaildir(path);
    }

    std::optional<Failure> Mismatch(const std::string& root,
                                    const settings::ImportRules&) const override {
        if (!DirectoryUsable(root)) return std::nullopt;
        std::error_code error;
        if (fs::is_directory(fs::path(root) / "cur", error) ||
            fs::is_directory(fs::path(root) / "new", error))
            return std::nullopt;
        return Failure{FailureCode::NotMaildir, root};
    }

    // The bar shows the share of the message files read.
    void Read(ImportSession& session, const std::string& root) const override {
        if (!DirectoryUsable(root)) session.FailMissingDirectory(root);
        const std::vector<std::string> files = MaildirMessages(root);
        const auto filesRead = std::make_shared<int64_t>(0);
        const auto fileCount = static_cast<int64_t>(files.size());
        session.MeasureShareBy([filesRead, fileCount] {
            return fileCount > 0 ? static_cast<int32_t>(*filesRead * 100 / fileCount) : 0;
        });
        MailboxReader& reader = session.Reader();
        session.ReadMailFiles([&] {
            for (const std::string& file : files) {
                session.BeginMessage();
                // One file that cannot be read (its rights, a file removed meanwhile) is told and
                // left out; the others are read.
                if (!reader.Open(file, LineRules::MailFile)) {
                    session.SkipUnreadable(file);
                    ++*filesRead;
                    continue;
                }
                ReadMessage(session);
                session.SubmitMessage();
                reader.Close();
                ++*filesRead;
            }
        });
        session.SetPercent(100);
    }
};

}  // namespace

const InputReader& MaildirInput() {
    static const MaildirReader reader;
    return reader;
}

}  // namespace tolvaro::import
