// How a Unicode character that code page 1250 lacks is written in it, the same wherever text
// enters the program (mail of any charset, HTML references, search words typed or pasted, the
// command line), so that a word is stored and searched for in one spelling.
#pragma once

#include <string>

namespace tolvaro::cp1250 {

// Characters that show nothing and only steer a renderer: zero-width spaces and joiners, marks
// of writing direction, the byte-order mark. Mail from web forms and phones is full of them;
// as "?" they would litter subjects and texts, so conversions leave them out.
bool IsInvisibleFormatCharacter(char32_t ch);

// The character's own byte where the code page has it, else the letter it is drawn on ("ñ"
// gives "n", "ø" "o", "ộ" "o"), else "?".
char ByteOrSubstitute(char32_t ch);

// Appends ByteOrSubstitute(ch), or nothing for an invisible format character.
void AppendSubstituted(std::string& out, char32_t ch);

}  // namespace tolvaro::cp1250
