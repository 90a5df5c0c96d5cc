// The tree of HTML pages a web archive of the list writes (WebArchive.h).
#include <filesystem>
#include <memory>
#include <string>

#include "core/import/ImportSession.h"
#include "core/import/readers/InputReader.h"
#include "core/import/readers/WebArchive.h"
#include "core/util/Cp1250.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::import {
namespace {

namespace fs = std::filesystem;

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The index pages that pipermail (Mailman), hypermail and MHonArc write beside the message
// pages, and the monthly mbox downloads pipermail offers. Looked for in the root and one level
// below it (pipermail puts each month in a folder of its own).
bool LooksLikeAnotherArchiver(const std::string& root) {
    std::error_code error;
    const auto signOf = [](const fs::path& entry) {
        const std::string name = cp1250::Lower(entry.filename().string());
        return name == "thread.html" || name == "date.html" || name == "author.html" ||
               name == "subject.html" || name == "maillist.html" || name == "threads.html" ||
               EndsWith(name, ".txt.gz") || EndsWith(name, ".mbox") ||
               (name.starts_with("msg") && EndsWith(name, ".html"));
    };
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (signOf(it->path())) return true;
        std::error_code inner;
        if (!it->is_directory(inner)) continue;
        for (fs::directory_iterator sub(it->path(), inner), subEnd; !inner && sub != subEnd;
             sub.increment(inner))
            if (signOf(sub->path())) return true;
    }
    return false;
}

// A page's body runs to its "</body>" line; ReadPageHeader has made sure that at least one line
// follows the head.
void ReadPageBody(ImportSession& session) {
    std::vector<std::string>& body = session.Body();
    std::string& line = session.Line();
    body.clear();
    for (;;) {
        session.ReadBodyLine();
        if (IsPageBodyEnd(line)) return;
        body.push_back(std::move(line));
        if (session.Reader().AtEnd()) return;
    }
}

class WebArchiveReader final : public InputReader {
  public:
    InputKind Kind() const override { return InputKind::WebArchive; }
    std::string_view Id() const override { return "web"; }
    bool ReadsDirectory() const override { return true; }
    bool MeasuresShare() const override { return false; }

    bool Recognizes(const std::string& path) const override {
        std::error_code error;
        return fs::is_directory(path, error) && HasArchiveMonthFolder(path);
    }

    std::optional<Failure> Mismatch(const std::string& root,
                                    const settings::ImportRules&) const override {
        if (!DirectoryUsable(root)) return std::nullopt;
        ArchiveWalk walk;
        if (!NextArchivePage(WithTrailingSlash(root), walk).empty()) return std::nullopt;
        if (LooksLikeAnotherArchiver(root)) return Failure{FailureCode::OtherWebArchive, root};
        return Failure{FailureCode::NoArchivePage, root};
    }

    // The position shown is the walk's; it outlives the reading, as the run's last counters
    // show it too.
    void Read(ImportSession& session, const std::string& root) const override {
        const auto walk = std::make_shared<ArchiveWalk>();
        session.ShowPositionBy([walk] { return ArchivePosition(*walk); });
        if (!DirectoryUsable(root)) session.FailMissingDirectory(root);
        MailboxReader& reader = session.Reader();
        session.CaptureMessageInput();
        for (;;) {
            session.BeginMessage();
            const std::string page = NextArchivePage(root, *walk);
            if (page.empty()) return;
            if (!reader.Open(page)) session.FailToOpen(page);
            if (ReadPageHeader(reader, session.Fields()))
                session.Fail({FailureCode::PageEndedEarly});
            CleanFields(session.Fields(), session.Rules().replyPrefixes, session.Charsets());
            ReadPageBody(session);
            // A message's original is its whole page, what follows the body included.
            if (session.KeepsOriginals()) reader.SkipToEnd();
            session.StoreMessage({});
            reader.Close();
        }
    }
};

}  // namespace

const InputReader& WebArchiveInput() {
    static const WebArchiveReader reader;
    return reader;
}

}  // namespace tolvaro::import
