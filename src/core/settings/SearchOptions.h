// The options the search and find in text read at the moment of use, as the user set them.
#pragma once

namespace tolvaro::settings {

struct SearchOptions {
    // F3 goes on into the next messages when the current one holds no further match.
    bool findInNext = false;
    // The search, the highlighting of searched words and F3 read a letter with diacritics as its
    // base letter ("cesky" finds "český"); the search dialog's check box sets it.
    bool ignoreDiacritics = false;

    bool operator==(const SearchOptions&) const = default;
};

}  // namespace tolvaro::settings
