/*
 * Finds the pages of a month/day folder tree one call at a time and picks the header values out of
 * their lines. NextArchivePage keeps no state of its own: the caller's ArchiveWalk carries month,
 * day and page number from call to call, so the same walk must be passed on unchanged.
 * ReadPageHeader then consumes an opened page up to its body, leaving the reader at the line after
 * it.
 */
#include "core/import/readers/WebArchive.h"

#include <array>
#include <cstdio>
#include <filesystem>

#include "core/mail/AsciiText.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::import {
namespace {

constexpr std::array<const char*, 12> kMonthNames = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Used for every month: a folder such as FEB/30 that does not exist is simply passed over.
constexpr int kLastDay = 31;
constexpr int kTriesPerCall = 5;
constexpr int kPageNameLetters = 5;

std::string TwoDigits(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// The month indexes kMonthNames, so it must be 1 to 12. Root "x/", month 3 and day 7 give
// "x/MAR/07/".
std::string DayDirectory(const std::string& root, int month, int day) {
    std::string directory = root;
    directory.append(kMonthNames[static_cast<size_t>(month - 1)]).append("/");
    directory.append(TwoDigits(day)).append("/");
    return directory;
}

bool IsFile(const std::string& path) {
    return FileSizeOf(path) >= 0;
}

// The first of the five tries that finds a file; walk.page has moved past every try made.
std::string FindPageInDay(const std::string& directory, ArchiveWalk& walk) {
    for (int attempt = 0; attempt < kTriesPerCall; ++attempt) {
        const std::string name = ArchivePageName(walk.page);
        // Advanced before the test, so that a hit is not returned again by the next call.
        ++walk.page;
        if (!name.empty() && IsFile(directory + name)) return directory + name;
    }
    return {};
}

// The rest after the text, up to the closing text if there is one.
std::string_view UpToClosing(std::string_view rest, std::string_view upperClosing) {
    const size_t end = mail::FindUpper(rest, upperClosing);
    return end == std::string_view::npos ? rest : rest.substr(0, end);
}

}  // namespace

std::string ArchivePageName(int64_t page) {
    std::string letters(kPageNameLetters, 'a');
    // Filled from the last letter, the lowest digit: 27 leaves 1 and carries 1, which gives
    // "aaabb".
    for (int i = kPageNameLetters - 1; i >= 0; --i) {
        letters[static_cast<size_t>(i)] = static_cast<char>('a' + page % 26);
        page /= 26;
    }
    // What is left over would need a sixth letter.
    if (page != 0) return {};
    return "dlf" + letters + ".htm";
}

std::string NextArchivePage(const std::string& root, ArchiveWalk& walk) {
    for (; walk.month <= 12; ++walk.month, walk.day = 1) {
        for (; walk.day <= kLastDay; ++walk.day) {
            const std::string directory = DayDirectory(root, walk.month, walk.day);
            if (DirectoryUsable(directory)) {
                std::string page = FindPageInDay(directory, walk);
                if (!page.empty()) return page;
            }
            // Reached only when the day is finished, as a found page returns above; the next day
            // must start from page 0.
            walk.page = 0;
        }
    }
    return {};
}

bool HasArchiveMonthFolder(const std::string& directory) {
    std::error_code error;
    for (const char* month : kMonthNames)
        if (std::filesystem::is_directory(std::filesystem::path(directory) / month, error))
            return true;
    return false;
}

std::string ArchivePosition(const ArchiveWalk& walk) {
    // An exhausted walk has month 13, which would index past the names; it shows as "DEC\01\0".
    const int month = walk.month >= 1 && walk.month <= 12 ? walk.month : 12;
    std::string position = kMonthNames[static_cast<size_t>(month - 1)];
    position.append("\\").append(TwoDigits(walk.day)).append("\\");
    position.append(std::to_string(walk.page));
    return position;
}

bool ReadPageHeader(MailboxReader& page, MessageFields& fields) {
    fields = {};
    std::string line;
    for (;;) {
        page.ReadLine(line);
        if (fields.author.empty()) fields.author = MetaValueOf(line, "\"AUTHOR\"");
        if (fields.subject.empty()) fields.subject = TitleOf(line);
        if (fields.date.empty()) fields.date = MetaValueOf(line, "\"DATE\"");
        // Tested after the fields are taken, so values on the same line as the body tag still
        // count.
        if (mail::ContainsUpper(line, "<BODY>") || page.AtEnd()) break;
    }
    return page.AtEnd();
}

bool IsPageBodyEnd(std::string_view line) {
    return mail::ContainsUpper(line, "</BODY>");
}

std::string TitleOf(std::string_view line) {
    const auto rest = mail::RestAfterUpper(line, "<TITLE>");
    if (!rest) return {};
    return std::string(UpToClosing(*rest, "</TITLE>"));
}

std::string MetaValueOf(std::string_view line, std::string_view upperQuotedName) {
    auto rest = mail::RestAfterUpper(line, upperQuotedName);
    if (!rest) return {};
    // For NAME="DATE" CONTENT="5 May"> this moves past the opening quote and yields 5 May; without
    // a CONTENT part, the value starts right after the quoted name.
    if (const auto content = mail::RestAfterUpper(*rest, "CONTENT=\"")) rest = content;
    return std::string(UpToClosing(*rest, "\">"));
}

}  // namespace tolvaro::import
