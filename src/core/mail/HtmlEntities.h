// The named character references of HTML that mail in HTML uses: those of HTML 4 outside the
// Greek letters and the mathematical symbols, "apos", and HTML 5's names of the Central European
// letters ("ccaron", "uring", "odblac"...).
#pragma once

#include <optional>
#include <string_view>

namespace tolvaro::mail {

// The character a name stands for ("amp" gives "&"), the case of its letters as written; nothing
// for a name not in the table.
std::optional<char32_t> NamedEntity(std::string_view name);

}  // namespace tolvaro::mail
