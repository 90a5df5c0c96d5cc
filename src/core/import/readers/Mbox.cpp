/*
 * Recognizes the lines that start an mbox message and undoes the ">" quoting of body lines that
 * resemble them.
 */
#include "core/import/readers/Mbox.h"

namespace tolvaro::import {
namespace {

constexpr std::string_view kFromLine = "From ";

}  // namespace

bool IsMboxFromLine(std::string_view line) {
    return line.starts_with(kFromLine);
}

void UnquoteFromLine(std::string& line) {
    if (IsQuotedFromLine(line)) line.erase(0, 1);
}

bool IsQuotedFromLine(std::string_view line) {
    // For ">>From x" this is 2; an unquoted line gives 0, an empty or all-">" line npos.
    const size_t quotes = line.find_first_not_of('>');
    return quotes != 0 && quotes != std::string_view::npos &&
           line.substr(quotes).starts_with(kFromLine);
}

}  // namespace tolvaro::import
