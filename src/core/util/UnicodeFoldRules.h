// The fold of one character by the rules UnicodeFold.h describes, read from ICU's character
// data. UnicodeFold.cpp fills its tables from these once and folds the characters beyond the
// tables (from U+20000) with them directly; nothing else calls ICU, so no header shows its types.
#pragma once

#include <string>

#include "core/util/UnicodeFold.h"

namespace tolvaro::unicode {

// The characters one character folds to: often itself, sometimes none (a dropped mark) or
// several ("ß" → "SS" would be one, were it not an exception).
std::u32string FoldCharacter(char32_t ch, Folds folds);

// Whether a text holding the character may change when it is composed (its NFC quick check is
// not "yes"): a combining mark that could join the letter before it, a character NFC replaces.
bool MayChangeWhenComposed(char32_t ch);

// Every character for which MayChangeWhenComposed holds, ascending: a thousand or so, read from
// ICU's sets rather than by asking about each of the million code points.
std::u32string CharactersThatMayChangeWhenComposed();

// Composes valid UTF-8 text to NFC in place.
void Compose(std::string& utf8);

}  // namespace tolvaro::unicode
