// The key under which the subject joining compares subjects: the stored (already stripped)
// subject without case, diacritics and differences of blanks, so that "Čaj  a káva" and
// "caj a kava" join as the subject order puts them side by side. The import stores "None" for
// a message without a subject; such messages, and subjects that are empty, have the empty key,
// which joins nothing.
#pragma once

#include <string>
#include <string_view>

namespace tolvaro::threads {

std::string SubjectKeyOf(std::string_view subject);

}  // namespace tolvaro::threads
