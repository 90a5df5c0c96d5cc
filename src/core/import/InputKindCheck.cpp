#include "core/import/InputKindCheck.h"

#include <zlib.h>

#include <filesystem>
#include <string_view>

#include "core/import/Mbox.h"
#include "core/import/WebArchive.h"
#include "core/util/Cp1250.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::import {
namespace {

namespace fs = std::filesystem;

// zlib reads a file that is not compressed as it stands, so one read serves both. Nothing when
// the file cannot be opened; an empty text starts as an mbox may (it holds no message).
std::optional<bool> StartsAsMbox(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    char start[5] = {};
    const int got = gzread(file, start, sizeof start);
    gzclose(file);
    if (got == 0) return true;
    return got == static_cast<int>(sizeof start) &&
           IsMboxFromLine(std::string_view(start, sizeof start));
}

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

std::optional<Failure> WebArchiveMismatch(const std::string& root) {
    if (!DirectoryUsable(root)) return std::nullopt;
    ArchiveWalk walk;
    if (!NextArchivePage(WithTrailingSlash(root), walk).empty()) return std::nullopt;
    if (LooksLikeAnotherArchiver(root)) return Failure{FailureCode::OtherWebArchive, root};
    return Failure{FailureCode::NoArchivePage, root};
}

std::optional<Failure> MaildirMismatch(const std::string& root) {
    if (!DirectoryUsable(root)) return std::nullopt;
    std::error_code error;
    if (fs::is_directory(fs::path(root) / "cur", error) ||
        fs::is_directory(fs::path(root) / "new", error))
        return std::nullopt;
    return Failure{FailureCode::NotMaildir, root};
}

std::optional<Failure> MboxMismatch(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    const std::optional<bool> mbox = StartsAsMbox(path);
    if (!mbox || *mbox) return std::nullopt;
    return Failure{FailureCode::NotMbox, path};
}

}  // namespace

std::optional<Failure> InputKindMismatch(InputKind kind, const std::string& inputName) {
    switch (kind) {
        case InputKind::Mbox:
            return MboxMismatch(inputName);
        case InputKind::WebArchive:
            return WebArchiveMismatch(inputName);
        case InputKind::Maildir:
            return MaildirMismatch(inputName);
        case InputKind::MailboxFile:
            break;
    }
    return std::nullopt;
}

}  // namespace tolvaro::import
