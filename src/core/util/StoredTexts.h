// The Czech words the core writes into stored files: they belong to those files' formats, not
// to the user interface, and changing one would change what the files hold. In UTF-8; the
// writers store them in code page 1250. Everything the user is told is worded by the front
// ends' message catalogue (texts/MessageCatalogue.h) instead.
#pragma once

#include <array>
#include <string_view>

namespace tolvaro::stored {

// The line that stands in a stored message's text for an attachment saved to a file: the
// start, the file's name, the end.
constexpr std::string_view kAttachmentPlaceholderStart = "[Příloha v souboru: ";
constexpr std::string_view kAttachmentPlaceholderEnd = "]";

// The month names of a journal's timestamps in the side file, January first.
constexpr std::array<std::string_view, 12> kJournalMonths = {
    "leden",    "únor",  "březen", "duben", "květen",   "červen",
    "červenec", "srpen", "září",   "říjen", "listopad", "prosinec"};

// The captions of the bookmarks menu's fixed entries, which head every level of the stored
// bookmark paths' tree: a stored path under one of them is refused when the side file is read.
constexpr std::array<std::string_view, 3> kFixedBookmarkCaptions = {"Přidat aktuální příspěvek",
                                                                    "Nastavení záložek", "-"};

// The labels of the journal lines an import and a new database write into the side file; the
// journal has always kept them without diacritics.
constexpr std::string_view kJournalTableCreated = "Vytvoreni tabulky";
constexpr std::string_view kJournalInput = "Soubor";
constexpr std::string_view kJournalRowsBefore = "Prispevku pred";
constexpr std::string_view kJournalRowsAfter = "Prispevku po";
constexpr std::string_view kJournalRowsAdded = "Pridano prispevku";
constexpr std::string_view kJournalLinesRead = "Zpracovanych radku";
constexpr std::string_view kJournalLastBefore = "Posledni prispevek pred";
constexpr std::string_view kJournalLastAfter = "Posledni prispevek po";
constexpr std::string_view kJournalComment = "Komentar";

}  // namespace tolvaro::stored
