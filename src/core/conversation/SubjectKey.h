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

// Whether a key says too little to join messages by: shorter than three letters or digits
// ("?", "Re", "ok"), a mail program's placeholder in parentheses ("(no subject)",
// "(bez předmětu)"), or one of the words people write when they give no subject ("help",
// "hello", "test", "untitled"). Messages with such subjects are seldom one conversation: ten
// "(no subject)" posts of a month come from ten people. Keys of either encoding alike (their
// letters are upper case without diacritics).
bool IsGenericSubjectKey(std::string_view key);

}  // namespace tolvaro::conversation
