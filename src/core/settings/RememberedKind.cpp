/*
 * Reads and writes a single settings key, loading the settings file afresh through IniFile on each
 * call, so nothing is cached between calls.
 */
#include "core/settings/RememberedKind.h"

#include <system_error>

#include "core/settings/IniFile.h"
#include "core/util/UserError.h"

namespace tolvaro::settings {
namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kImportKindKey = "ImportKind";

}  // namespace

std::string ReadImportKind(const std::string& settingsPath) {
    return IniFile(settingsPath).ReadString(kSettings, kImportKindKey, "");
}

void WriteImportKind(const std::string& settingsPath, std::string_view id,
                     std::string_view builtInId) {
    IniFile ini(settingsPath);
    // With nothing stored and the built-in id chosen, there is nothing to change, so the file is
    // neither rewritten nor created.
    if (id == builtInId && ini.ReadString(kSettings, kImportKindKey, "").empty()) return;
    if (id == builtInId)
        ini.RemoveKey(kSettings, kImportKindKey);
    else
        ini.WriteString(kSettings, kImportKindKey, id);
    try {
        ini.Flush();
    } catch (const std::system_error&) {
        throw UserError({FailureCode::SettingsNotSaved, settingsPath});
    }
}

}  // namespace tolvaro::settings
