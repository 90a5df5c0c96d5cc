// Small text and file helpers shared by the import, the command line and the settings loader.
// Texts are code page 1250 bytes; positions count from 1 where a function returns one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaro {

// The blanks within a line: a space or a tab.
constexpr bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

// The white space between the words of a mail header, its line breaks included.
constexpr bool IsSpaceOrBreak(char c) {
    return IsSpaceOrTab(c) || c == '\r' || c == '\n';
}

// A byte of code 0 to 32: a control character or a space.
constexpr bool IsControlOrSpace(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// Removes spaces (code 32 only) from the start, but never the last character: a text of only
// spaces keeps one space.
std::string StripLeadingSpaces(std::string_view text);

// False when the text is shorter than the prefix or the prefix is empty; the comparison is
// exact or folds ASCII letters only.
bool StartsWith(std::string_view text, std::string_view prefix, bool caseSensitive);

// 1-based position of the first occurrence of part in text, ASCII letters folded; 0 when there
// is none or part is empty.
size_t PosNoCase(std::string_view part, std::string_view text);

// Removes one double quote at the start, then one at the end, each where present.
std::string Unquote(std::string_view text);

// The lines of a text: a line ends at CR LF, at a lone CR or at a lone LF; a final break ends the
// last line and adds no empty one, and an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);

// Removes leading and trailing bytes with codes 0 to 32.
std::string TrimControls(std::string_view text);

// Appends the text with its blanks and tabs trimmed at both ends and each run of them inside
// made one blank: the form in which two spellings of a name are compared.
void AppendCollapsedBlanks(std::string& out, std::string_view text);

// Size in bytes of the regular file under the path, or -1 (directories and missing files).
int64_t FileSizeOf(const std::string& path);

// Whether the directory exists and can be listed. Never called with an empty name.
bool DirectoryUsable(const std::string& directory);

// Appends "/" unless the text is empty or already ends with one.
std::string WithTrailingSlash(std::string path);

}  // namespace tolvaro
