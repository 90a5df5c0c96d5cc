// The kind of input last chosen in the import's kind dialog, which the dialog offers first the
// next time an input tells no kind of its own. Kept in [Settings] "ImportKind" as the reader's id
// ("mbox"), and only while it differs from the kind the dialog offers by itself, so that a file
// older versions read gains no key it would not know.
#pragma once

#include <string>
#include <string_view>

namespace tolvaro::settings {

// The stored id; empty when none is stored.
std::string ReadImportKind(const std::string& settingsPath);

// Stores the id, or takes the key out when it is the built-in one, and writes the settings file
// at once. Throws UserError SettingsNotSaved with the settings path when it cannot be written.
void WriteImportKind(const std::string& settingsPath, std::string_view id,
                     std::string_view builtInId);

}  // namespace tolvaro::settings
