// The second kind of input: the tree of HTML pages a web archive of the list writes, one page a
// message, filed by month and day:
//
//   root/JAN/01/dlfaaaaa.htm, root/JAN/01/dlfaaaab.htm, ... root/DEC/31/...
//
// The walk visits the days in calendar order and, within a day, the pages by number; nothing
// else in the tree is read. A page's head (up to the line with "<body>") gives author, subject
// and date; its body runs up to the line with "</body>".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/import/FieldCleanup.h"
#include "core/import/readers/MailboxReader.h"

namespace tolvaro::import {

// Where the walk stands: the day of the last page found and the page number to try next.
struct ArchiveWalk {
    int month = 1;  // 1 to 12; 13 once the tree is exhausted
    int day = 1;    // 1 to 31
    int64_t page = 0;
};

// "dlf" + the number in base 26 with five letters "a" to "z" + ".htm": 0 is "dlfaaaaa.htm",
// 26 "dlfaaaba.htm". Empty for a number of 26^5 or more, which has no name.
std::string ArchivePageName(int64_t page);

// The path of the next page under the root (which ends with "/"), or empty when the tree is
// exhausted. Within a day up to five page numbers in a row are tried from walk.page on, so a
// gap of four missing pages is bridged and five end the day. Afterwards the walk holds the
// page's month and day and the number after the page's own.
std::string NextArchivePage(const std::string& root, ArchiveWalk& walk);

// Whether the directory holds a month folder of the tree ("JAN" to "DEC"), the sign of a web
// archive's root.
bool HasArchiveMonthFolder(const std::string& directory);

// The position shown while the walk runs: month name, day with two digits and the walk's page
// number, joined by backslashes, as in "MAR\07\12".
std::string ArchivePosition(const ArchiveWalk& walk);

// Reads the page's head: the fields start empty, and each takes the first non-empty value a
// line of the head gives (the title for the subject, the "AUTHOR" and "DATE" meta tags for
// author and date). Returns true when the page ended before any body line: the head had no
// "<body>" line, or nothing follows it.
bool ReadPageHeader(MailboxReader& page, MessageFields& fields);

// The end of a page's body: a line containing "</body>", letters of either case.
bool IsPageBodyEnd(std::string_view line);

// The parts of a head line ReadPageHeader takes; empty when the line has none.
std::string TitleOf(std::string_view line);
std::string MetaValueOf(std::string_view line, std::string_view upperQuotedName);

}  // namespace tolvaro::import
