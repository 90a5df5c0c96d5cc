// The parameters of structured mail header values such as Content-Type and
// Content-Disposition:
//
//   text/plain; charset="iso-8859-2"
//   attachment; filename*=utf-8''%C5%BEl%C3%A1b.txt
//   attachment; filename*0*=utf-8''%C4%8Dern%C3%BD; filename*1=".pdf"
//
// A value is a token or a quoted string; a parameter written "name*" carries a charset, a
// language and percent-encoded bytes, and "name*0", "name*1"... are the sections of one long
// value (RFC 2231).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "import/HeaderWords.h"

namespace tolvaro::import {

// The value before the first ";", without blanks around it: "text/plain".
std::string_view MainValueOf(std::string_view value);

// The parameter's value, the name compared without regard to case; nothing when the value has
// no such parameter. The forms are tried in this order: "name*" (charset'language'bytes), the
// sections "name*0", "name*1"... (those written with a final "*" percent-encoded, the charset
// given in the first), then "name" itself, whose text may hold encoded words. Percent-encoded
// bytes are converted from their charset with CharsetHandling::Convert and taken as they are
// otherwise.
std::optional<std::string> ParameterOf(std::string_view value, std::string_view name,
                                       CharsetHandling handling);

// The value of a "name=value" parameter exactly as it stands (a quoted string unquoted), for
// values that are no text to show: a charset, a boundary.
std::optional<std::string> PlainParameterOf(std::string_view value, std::string_view name);

}  // namespace tolvaro::import
