// The key under which the subject joining compares subjects: the stored (already stripped)
// subject without case, diacritics and differences of blanks, so that "Čaj  a káva" and
// "caj a kava" join as the subject order puts them side by side. The import stores "None" for
// a message without a subject; such messages, and subjects that are empty, have the empty key,
// which joins nothing.
//
// A subject in UTF-8 is folded by the Unicode folds (UnicodeFold.h), which within code page
// 1250's characters give its folds: the key of such a subject is the UTF-8 form of the key of its
// code page 1250 form, and the two encodings join the same messages.
#pragma once

#include <string>
#include <string_view>

#include "core/util/TextEncoding.h"

namespace tolvaro::conversation {

std::string SubjectKeyOf(std::string_view subject, TextEncoding encoding = TextEncoding::Cp1250);

}  // namespace tolvaro::conversation
