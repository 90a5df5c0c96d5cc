// The INI reader, and the settings file read through it. A value written back must read as
// written, and the file written must read as the text in memory did.
#include "FuzzSupport.h"
#include "core/settings/AppSettings.h"
#include "core/settings/IniFile.h"
#include "core/settings/RecentFiles.h"

using namespace tolvaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TempDir dir;
    const std::string path = dir / "tolvaro.ini";
    fuzz::WriteFile(path, fuzz::AsText(data, size));

    settings::AppSettings values;
    settings::WindowState window;
    settings::RecentFiles recent;
    settings::LoadAppSettings(path, values, window, recent);

    settings::IniFile ini(path);
    ini.ReadInteger("Settings", "Width", 0);
    ini.ReadBool("Settings", "Maximized", false);
    const std::string before = ini.ReadString("Settings", "Fuzz", "");
    ini.WriteString("Fuzz", "Value", "a b");
    fuzz::Require(ini.ReadString("Fuzz", "Value", "") == "a b");
    ini.Flush();
    const settings::IniFile reread(path);
    fuzz::Require(reread.ReadString("Settings", "Fuzz", "") == before);
    fuzz::Require(reread.ReadString("Fuzz", "Value", "") == "a b");
    return 0;
}
