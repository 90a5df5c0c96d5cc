// A folder of the message pages hypermail or MHonArc wrote (MessagePage.h), in the order of
// their paths; the archive's index pages and any other file are passed over. Each page is read
// as a mail message, parsed by the rules of mail on the run's workers, with the page as its
// original.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/import/ImportSession.h"
#include "core/import/readers/InputReader.h"
#include "core/import/readers/MessagePage.h"
#include "core/util/Cp1250.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::import {
namespace {

namespace fs = std::filesystem;

// hypermail and MHonArc put a month or a list in a folder of its own, not deeper.
constexpr int kDepth = 3;
// Enough pages to know an archive by, before a recognition gives up.
constexpr size_t kPagesLookedAt = 64;

bool IsPageName(const fs::path& path) {
    const std::string extension = cp1250::Lower(path.extension().string());
    return extension == ".html" || extension == ".htm";
}

std::vector<std::string> PagesUnder(const std::string& root) {
    std::vector<std::string> pages;
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    for (fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        if (it.depth() >= kDepth) it.disable_recursion_pending();
        std::error_code inner;
        if (it->is_regular_file(inner) && IsPageName(it->path()))
            pages.push_back(it->path().string());
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

std::optional<std::string> ReadWhole(const std::string& path, int64_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    bytes.resize(
        static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(FileSizeOf(path), 0), limit)));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

bool HoldsMessagePages(const std::string& root) {
    size_t looked = 0;
    for (const std::string& page : PagesUnder(root)) {
        const auto bytes = ReadWhole(page, 64 * 1024);
        if (bytes && MessagePageKindOf(*bytes)) return true;
        if (++looked == kPagesLookedAt) break;
    }
    return false;
}

class MessagePagesReader final : public InputReader {
  public:
    InputKind Kind() const override { return InputKind::MessagePages; }
    std::string_view Id() const override { return "pages"; }
    bool ReadsDirectory() const override { return true; }

    bool Recognizes(const std::string& path) const override {
        std::error_code error;
        return fs::is_directory(path, error) && HoldsMessagePages(path);
    }

    std::optional<Failure> Mismatch(const std::string& root,
                                    const settings::ImportRules&) const override {
        if (!DirectoryUsable(root) || HoldsMessagePages(root)) return std::nullopt;
        return Failure{FailureCode::NoMessagePages, root};
    }

    // The bar shows the share of the pages read.
    void Read(ImportSession& session, const std::string& root) const override {
        if (!DirectoryUsable(root)) session.FailMissingDirectory(root);
        const std::vector<std::string> pages = PagesUnder(root);
        const auto pagesRead = std::make_shared<int64_t>(0);
        const auto pageCount = static_cast<int64_t>(pages.size());
        session.MeasureShareBy([pagesRead, pageCount] {
            return pageCount > 0 ? static_cast<int32_t>(*pagesRead * 100 / pageCount) : 0;
        });
        const auto limit = static_cast<int64_t>(session.Rules().maxMessageBytes);
        session.ReadMailFiles([&] {
            for (const std::string& path : pages) {
                ++*pagesRead;
                std::optional<std::string> page = ReadWhole(path, limit);
                if (!page) {
                    session.BeginMessage();
                    session.SkipUnreadable(path);
                    continue;
                }
                std::optional<std::string> message = MessageOfPage(*page);
                if (!message) continue;
                session.BeginMessage();
                session.SubmitComposedMessage(std::move(*message), std::move(*page));
            }
        });
        session.SetPercent(100);
    }
};

}  // namespace

const InputReader& MessagePagesInput() {
    static const MessagePagesReader reader;
    return reader;
}

}  // namespace tolvaro::import
