// The two transfer encodings of mail text, decoded into bytes that are taken as code page 1250
// whatever charset a message names: quoted-printable and base64.
#pragma once

#include <string>
#include <string_view>

namespace tolvaro::mail {

enum class TransferEncoding { None = -1, QuotedPrintable = 0, Base64 = 1 };

// Header words and message bodies share the quoted decoder, but two of its rules belong to
// header words alone: there "_" stands for a space and a stray "?=" is dropped. In a body
// ('snake_case') both stay as they are.
enum class QuotedRules { HeaderWord, Body };

struct QuotedLine {
    std::string text;
    bool softBreak = false;  // the line ended with a single "=": it continues on the next line
};

// "=" followed by two upper-case hexadecimal digits gives that byte; anything else stays, so a
// lower-case "=3d" is kept as it stands.
QuotedLine DecodeQuotedLine(std::string_view line, QuotedRules rules);

// Base64 in groups of four characters; characters outside the alphabet are skipped, a group cut
// short at the end is ignored, and a group yields its bytes up to its first padding "=".
std::string DecodeBase64Text(std::string_view text);

// One line of a base64 attachment: three bytes for every group, the line's bytes ending before
// its first padding character.
std::string DecodeBase64Bytes(std::string_view line);

}  // namespace tolvaro::mail
