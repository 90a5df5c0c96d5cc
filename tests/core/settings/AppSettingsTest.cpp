/*
 * Checks how the program's settings, window state and recent files are read from an INI file and
 * written back. Most tests write a file, load it into the three objects and compare fields, or
 * save the objects and compare the text or a second load. Loading lays the file's values over what
 * the objects already hold, so the starting values matter and are chosen with care. The last tests
 * cover a failed save and the choice of the settings path from arguments and environment.
 */
#include "core/settings/AppSettings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "TempDirTest.h"
#include "core/settings/IniFile.h"
#include "core/settings/RecentFiles.h"
#include "core/util/Cp1250.h"
#include "core/util/TextHelpers.h"
#include "core/util/UserError.h"

namespace tolvaro::settings {
namespace {

using Strings = std::vector<std::string>;

class AppSettingsTest : public TempDirTest {
  protected:
    // Bundles the three objects that LoadAppSettings fills through references, so that a check can
    // take them as one value.
    struct Loaded {
        AppSettings settings;
        WindowState window;
        RecentFiles recent;
    };

    // Settings and recent files start from their defaults, but the window starts from the caller's
    // state, because some files must leave parts of it untouched.
    static Loaded Load(const std::string& path, const WindowState& current = BuiltInWindowState()) {
        Loaded loaded{AppSettings{}, current, RecentFiles{}};
        LoadAppSettings(path, loaded.settings, loaded.window, loaded.recent);
        return loaded;
    }

    // The name is fixed, so a second call in the same test replaces the first file.
    std::string WriteIni(const std::string& text) {
        const std::string path = PathOf("tolvaro.ini");
        WriteBytes(path, text);
        return path;
    }
};

// Restores an environment variable when it goes out of scope.
class ScopedEnv {
  public:
    // The name is kept as a bare pointer and must outlive the object; the tests pass literals. The
    // former value is copied, since setenv may invalidate what getenv returned.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed, so it does not stay behind as an empty one.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(AppSettingsBuiltIns, HoldTheDocumentedValues) {
    const AppSettings settings;
    ASSERT_EQ(settings.importRules.replyPrefixes.size(), 34u);
    EXPECT_EQ(settings.importRules.replyPrefixes[0], ":");
    EXPECT_EQ(settings.importRules.replyPrefixes[1], "Re ");
    // The quotes belong to this entry's text. Reading a saved file strips them, which is why the
    // list shrinks by one after the first reload.
    EXPECT_EQ(settings.importRules.replyPrefixes[22], "\"FWD\"");
    EXPECT_EQ(settings.importRules.replyPrefixes[33], ".");
    EXPECT_FALSE(settings.importRules.convertCharsets);
    EXPECT_FALSE(settings.searchOptions.ignoreDiacritics);
    EXPECT_EQ(settings.importRules.endMarkers,
              (Strings{"---------- End of message ----------", "-- End --", std::string(79, '=')}));
    // The normal font has charset 238 while the three others have 1; the rest of the values agree.
    EXPECT_EQ(settings.display.normalFont, (FontSetting{"MS Sans Serif", 8, -16777208, 238, 0}));
    for (const FontSetting* font :
         {&settings.display.quoteFont, &settings.display.hrefFont, &settings.display.findFont})
        EXPECT_EQ(*font, (FontSetting{"MS Sans Serif", 8, -16777208, 1, 0}));

    const WindowState window = BuiltInWindowState();
    std::vector<int32_t> widths;
    for (const GridColumn& column : window.columns) widths.push_back(column.width);
    EXPECT_EQ(widths, (std::vector<int32_t>{43, 200, 200, 150}));
    EXPECT_EQ(window.columns[2].fieldName, "AUTOR");
}

TEST_F(AppSettingsTest, MissingFileGivesBuiltInsAndLeavesThePlacementAlone) {
    WindowState current = BuiltInWindowState();
    // Moved off the built-in values, so that a load which reset the placement for want of a file
    // would show.
    current.top = 11;
    current.width = 555;
    const Loaded loaded = Load(PathOf("none.ini"), current);
    EXPECT_EQ(loaded.settings, AppSettings{});
    EXPECT_EQ(loaded.window, current);
    EXPECT_TRUE(loaded.recent.Paths().empty());
}

TEST_F(AppSettingsTest, FirstSaveCreatesEverySectionAndReloads) {
    // The test does not make the directory fresh, so the save has to create it along with the
    // file.
    const std::string path = PathOf("fresh/tolvaro.ini");
    RecentFiles recent;
    recent.AddRecentFile("/data/konf.db");
    SaveAppSettings(path, AppSettings{}, BuiltInWindowState(), recent);

    const std::string text = BytesOf(path);
    size_t at = 0;
    for (const char* section : {"[Main Window]", "[View]", "[Settings]", "[Fonts]", "[Files]"}) {
        // Each search starts at the previous hit, so the loop checks the order of the sections as
        // well as their presence.
        const size_t found = text.find(section, at);
        ASSERT_NE(found, std::string::npos) << section;
        at = found;
    }
    // The quotes guard the space at the end of the prefix, as blanks around an unquoted value are
    // trimmed on reading.
    EXPECT_NE(text.find("RE_1=\"Re \"\n"), std::string::npos);
    // Keys older versions never wrote appear only when they say something else than nothing.
    EXPECT_EQ(text.find("OpenLastDatabase"), std::string::npos);
    EXPECT_EQ(text.find("LastMessage"), std::string::npos);

    const Loaded loaded = Load(path);
    Strings expected = BuiltInReplyPrefixes();
    expected.erase(expected.begin() + 22);  // the quoted FWD reads as FWD, a duplicate
    EXPECT_EQ(loaded.settings.importRules.replyPrefixes, expected);
    EXPECT_EQ(loaded.settings.importRules.endMarkers, BuiltInEndMarkers());
    EXPECT_EQ(loaded.settings.display.normalFont, AppSettings{}.display.normalFont);
    EXPECT_EQ(loaded.recent.Paths(), Strings{"/data/konf.db"});
    WindowState applied = BuiltInWindowState();
    // An ordinary placement is saved as status 1, and the loaded window keeps that number, so it
    // differs from the built-in state in this field alone.
    applied.status = 1;
    EXPECT_EQ(loaded.window, applied);

    // The duplicate is lost once, 34 entries becoming 33; a further save and load must not shrink
    // the list again.
    SaveAppSettings(path, loaded.settings, loaded.window, loaded.recent);
    EXPECT_EQ(Load(path).settings.importRules.replyPrefixes.size(), 33u);
}

TEST_F(AppSettingsTest, RoundTripsChangedValues) {
    AppSettings settings;
    // One prefix begins with a blank and one ends with one; both must come back whole.
    settings.importRules.replyPrefixes = {" lead", "trail ", "Odp:"};
    settings.importRules.endMarkers = {};
    // This text is held in Windows-1250 bytes, while the attachment directory below stays in UTF-8
    // as the file system needs it. Neither may be converted on the way.
    settings.importRules.secFrom = cp1250::FromUtf8("Od:");
    settings.searchOptions.findInNext = true;
    settings.importRules.saveAttach = true;
    settings.importRules.attachDir = "/home/petr/přílohy";
    settings.display.colorFindWords = false;
    settings.importRules.convertCharsets = true;
    settings.searchOptions.ignoreDiacritics = true;
    settings.openLastDatabase = false;
    settings.display.hrefFont = {"Courier", 10, 255, 238, kFontBold | kFontStrikeOut};
    WindowState window = BuiltInWindowState();
    window.top = 10, window.left = 20, window.width = 800, window.height = 600;
    window.toolBar = false;
    window.splitter = 300;
    // Hiding the ID column is expressed by its width, not by its visible flag, which stays set.
    window.columns[0].width = 0;  // the hidden ID column
    window.columns[3].visible = false;
    window.order = ListOrder::Threads;
    window.lastMessageId = 1234;

    const std::string path = PathOf("tolvaro.ini");
    SaveAppSettings(path, settings, window, RecentFiles{});
    // The flag is therefore written as 1 although the column is hidden; the width of 0 carries the
    // hiding.
    EXPECT_EQ(IniFile(path).ReadString("View", "ID", ""), "1");

    // Maximised, the normal-state bounds the window hands over are written with the state.
    WindowState maximized = window;
    maximized.maximized = true;
    maximized.top = 40;
    maximized.left = 60;
    // Saved over the first file, so the bounds 40 and 60 must replace the 10 and 20 already there.
    SaveAppSettings(path, settings, maximized, RecentFiles{});
    window.top = 40;
    window.left = 60;

    const Loaded loaded = Load(path);
    EXPECT_EQ(loaded.settings.importRules.replyPrefixes, settings.importRules.replyPrefixes);
    // An empty list is written as a count of 0, which reads as the built-in list.
    EXPECT_EQ(loaded.settings.importRules.endMarkers, BuiltInEndMarkers());
    settings.importRules.endMarkers = BuiltInEndMarkers();
    EXPECT_EQ(loaded.settings, settings);
    // A maximised window is stored as status 3, and loading gives back both the flag and the
    // number.
    window.maximized = true;
    window.status = 3;
    EXPECT_EQ(loaded.window, window);
}

// A file as the program writes it, every key set away from its built-in value and a section
// the settings do not own: loading it and saving it again changes not a byte.
TEST_F(AppSettingsTest, AWrittenFileRoundTripsUnchanged) {
    // The text also leaves out keys whose value is the built-in one, such as OpenLastDatabase,
    // MaxMessageMB and LastMessage; the save must not add them. The prefixes and header names are
    // in Windows-1250 bytes and the directory in UTF-8, so a conversion of the whole file would
    // change it.
    const std::string text =
        "[Main Window]\nTop=12\nLeft=34\nWidth=900\nHeight=700\nStatus=3\n"
        "[View]\nToolBar=0\nStatusBar=0\nInfo=0\nSplitter=320\nID=1\nID_Width=0\n"
        "SUBJECT=1\nSUBJECT_Width=250\nAUTOR=0\nAUTOR_Width=180\nDATUM=0\nDATUM_Width=120\n"
        "[Settings]\nRE Count=2\nRE_0=\"" +
        cp1250::FromUtf8("Odpověď:") +
        "\"\nRE_1=\" Re \"\nEOM Count=1\nEOM_0=\"-- konec --\"\nSecFrom=" +
        cp1250::FromUtf8("Od:") + "\nSecDate=Datum:\nSecSubj=" + cp1250::FromUtf8("Věc:") +
        "\nFindInNext=1\nSortByID=0\nSortOrder=Subject\nSaveAttach=1\nColorFindWords="
        "0\nConvertCharsets=1\n"
        "IgnoreDiacritics=1\nAttachDir=/home/petr/p\xC5\x99\xC3\xadlohy\n"
        "[Fonts]\nNormal_Name=Courier New\nNormal_Size=11\nNormal_Color=255\nNormal_Charset=238\n"
        "Normal_Style=0\nQuote_Name=Courier New\nQuote_Size=11\nQuote_Color=8421504\n"
        "Quote_Charset=238\nQuote_Style=2\nHref_Name=Arial\nHref_Size=9\nHref_Color=16711680\n"
        "Href_Charset=1\nHref_Style=4\nFind_Name=Arial\nFind_Size=9\nFind_Color=-16777208\n"
        "Find_Charset=1\nFind_Style=9\n"
        "[Files]\n1=/data/konf.db\n2=/data/stara.db\n"
        "[Path]\nDataPath=/data\n";
    const std::string path = WriteIni(text);
    const Loaded loaded = Load(path);
    // These three checks show that the text really moves each group off its defaults; otherwise a
    // load that ignored a group could go unnoticed here.
    EXPECT_NE(loaded.settings.importRules, ImportRules{});
    EXPECT_NE(loaded.settings.searchOptions, SearchOptions{});
    EXPECT_NE(loaded.settings.display, DisplaySettings{});

    SaveAppSettings(path, loaded.settings, loaded.window, loaded.recent);
    EXPECT_EQ(BytesOf(path), text);
}

// The built-in colours follow the desktop, so a file holds only the colours a user chose; a
// file written when every colour was saved loses the built-in ones at the next save.
TEST_F(AppSettingsTest, OnlyChosenColoursAreSaved) {
    // The link gets the built-in colour for one value of the flag and the find text, below, the
    // one for the other. Both must count as built-in, whichever scheme was in use when the file
    // was saved.
    const int32_t lightLink = BuiltInColor(PaneText::Link, false);
    const std::string path =
        WriteIni("[Fonts]\nNormal_Color=-16777208\nQuote_Color=255\nHref_Color=" +
                 std::to_string(lightLink) +
                 "\nFind_Color=" + std::to_string(BuiltInColor(PaneText::Find, true)) + "\n");
    Loaded loaded = Load(path);
    // Loading alone keeps the stored number; the change to the desktop's colours happens in
    // FollowDesktopColors.
    EXPECT_EQ(loaded.settings.display.hrefFont.color, lightLink);

    FollowDesktopColors(loaded.settings.display, true);
    EXPECT_EQ(loaded.settings.display.normalFont.color, kWindowTextColor);
    // 255 is no built-in colour of the quote text, so it counts as chosen and stays.
    EXPECT_EQ(loaded.settings.display.quoteFont.color, 255);
    EXPECT_EQ(loaded.settings.display.hrefFont.color, BuiltInColor(PaneText::Link, true));
    EXPECT_EQ(loaded.settings.display.findFont.color, BuiltInColor(PaneText::Find, true));

    SaveAppSettings(path, loaded.settings, loaded.window, loaded.recent);
    const IniFile saved(path);
    EXPECT_EQ(saved.ReadString("Fonts", "Quote_Color", ""), "255");
    // The keys were in the file before, so the save has to delete them and not just leave them
    // unwritten.
    for (const char* key : {"Normal_Color", "Href_Color", "Find_Color"})
        EXPECT_EQ(saved.ReadString("Fonts", key, "none"), "none") << key;
    // The colour goes, but the font's other keys are still written.
    EXPECT_EQ(saved.ReadString("Fonts", "Href_Style", ""), "0");
}

TEST_F(AppSettingsTest, LoadEdgeCases) {
    // The two spellings differ in case throughout, including a letter outside ASCII, so the search
    // for duplicates has to fold Windows-1250 letters too.
    const std::string ce = cp1250::FromUtf8("Čas");
    const std::string ceOther = cp1250::FromUtf8("čAS");
    // One row of the table: the name shown on failure, the whole text of the file and the check
    // run on what was loaded from it.
    struct Case {
        const char* name;
        std::string ini;
        std::function<void(const Loaded&)> check;
    };
    const std::vector<Case> cases = {
        {"count 0 gives the built-in list", "[Settings]\nRE Count=0\nRE_0=x\n",
         [](const Loaded& l) {
             // A count of 0 takes the built-in list as it is, all 34 entries with the quoted FWD,
             // because nothing is read back from the file. RE_0 is ignored.
             EXPECT_EQ(l.settings.importRules.replyPrefixes, BuiltInReplyPrefixes());
         }},
        {"negative count gives an empty list", "[Settings]\nRE Count=-1\nRE_0=x\nEOM Count=-1\n",
         [](const Loaded& l) {
             // This is the way to ask for no entries, as a count of 0 means the built-in ones.
             EXPECT_TRUE(l.settings.importRules.replyPrefixes.empty());
             EXPECT_TRUE(l.settings.importRules.endMarkers.empty());
         }},
        {"missing index is skipped", "[Settings]\nRE Count=3\nRE_0=a\nRE_2=c\n",
         [](const Loaded& l) {
             // The gap at index 1 leaves no empty entry, and it does not end the reading either.
             EXPECT_EQ(l.settings.importRules.replyPrefixes, (Strings{"a", "c"}));
         }},
        {"quotes and case duplicates",
         "[Settings]\nRE Count=5\nRE_0=\"\"FWD\"\"\nRE_1=FWD\nRE_2=\"" + ce +
             "\"\nRE_3=" + ceOther + "\nRE_4=\"\"\n",
         [&](const Loaded& l) {
             // Five keys give two entries: the first loses its quotes and becomes FWD, the second
             // repeats it, the third is new, the fourth repeats the third in other case, and the
             // fifth is empty once unquoted. The first spelling is the one kept.
             EXPECT_EQ(l.settings.importRules.replyPrefixes, (Strings{"FWD", ce}));
         }},
        {"huge count reads what is there", "[Settings]\nEOM Count=2000000000\nEOM_0=konec\n",
         [](const Loaded& l) { EXPECT_EQ(l.settings.importRules.endMarkers, Strings{"konec"}); }},
        {"status 0 leaves the placement", "[Main Window]\nStatus=0\nTop=5\nLeft=6\n",
         [](const Loaded& l) {
             // With status 0 the Top and Left in the file are not applied, so both stay at the
             // built-in 0.
             EXPECT_EQ(l.window.top, 0);
             EXPECT_EQ(l.window.left, 0);
             EXPECT_EQ(l.window.status, 0);
         }},
        {"status 3 applies bounds and maximises", "[Main Window]\nStatus=3\nTop=5\nWidth=700\n",
         [](const Loaded& l) {
             EXPECT_EQ(l.window.top, 5);
             // Left is not in the file and keeps its former value, while the keys that are present
             // apply one by one.
             EXPECT_EQ(l.window.left, 0);
             EXPECT_EQ(l.window.width, 700);
             EXPECT_TRUE(l.window.maximized);
         }},
        {"other status places only", "[Main Window]\nStatus=2\nLeft=9\n",
         [](const Loaded& l) {
             EXPECT_EQ(l.window.left, 9);
             // Status 2 still applies the position but does not maximise; of the values tried
             // here, 3 alone does.
             EXPECT_FALSE(l.window.maximized);
         }},
        {"column flags", "[View]\nID=0\nAutor=0\ndatum=0\nSUBJECT=0\nSplitter=0x100\n",
         [](const Loaded& l) {
             // A flag of 0 for the ID column turns into a width of 0 and not into a cleared
             // visible flag.
             EXPECT_EQ(l.window.columns[0].width, 0);
             // The subject column stays visible although the file says 0. The two columns checked
             // next are hidden, which also shows that the keys Autor and datum match in any case.
             EXPECT_TRUE(l.window.columns[1].visible);
             EXPECT_FALSE(l.window.columns[2].visible);
             EXPECT_FALSE(l.window.columns[3].visible);
             // Numbers may be written in hexadecimal: 0x100 is 256.
             EXPECT_EQ(l.window.splitter, 256);
         }},
        {"ID width 0 hides the ID column", "[View]\nID=1\nID_Width=0\nDATUM_Width=99\n",
         [](const Loaded& l) {
             // The flag says 1, but the width of 0 decides.
             EXPECT_EQ(l.window.columns[0].width, 0);
             EXPECT_EQ(l.window.columns[3].width, 99);
         }},
        {"font values",
         "[Fonts]\nNormal_Style=5\nQuote_Color=255\nHref_Charset=494\nFind_Name=Fixedsys\n",
         [](const Loaded& l) {
             // The style is a sum of bits: 5 is 1 for bold and 4 for underline.
             EXPECT_EQ(l.settings.display.normalFont.style, kFontBold | kFontUnderline);
             EXPECT_EQ(l.settings.display.quoteFont.color, 255);
             EXPECT_EQ(l.settings.display.hrefFont.charset, 238);  // the low byte of 494
             EXPECT_EQ(l.settings.display.findFont.name, "Fixedsys");
         }},
        {"switches",
         "[Settings]\nSortByID=0\nFindInNext=1\nColorFindWords=0\nConvertCharsets=1\n"
         "IgnoreDiacritics=1\nSecSubj= Věc: \n",
         [](const Loaded& l) {
             EXPECT_TRUE(l.settings.importRules.convertCharsets);
             EXPECT_TRUE(l.settings.searchOptions.ignoreDiacritics);
             // Without a SortOrder key the older switch decides, and 0 there means the order by
             // subject.
             EXPECT_EQ(l.window.order, ListOrder::Subject);
             EXPECT_TRUE(l.settings.searchOptions.findInNext);
             EXPECT_FALSE(l.settings.display.colorFindWords);
             // The blanks around the unquoted value are trimmed.
             EXPECT_EQ(l.settings.importRules.secSubj, "Věc:");
         }},
        {"the import's limit in megabytes", "[Settings]\nMaxMessageMB=3\n",
         [](const Loaded& l) { EXPECT_EQ(l.settings.importRules.maxMessageBytes, 3u << 20); }},
        {"a limit out of its range is the built-in one", "[Settings]\nMaxMessageMB=0\n",
         [](const Loaded& l) {
             // A limit of 0 is not raised to the nearest allowed value; the built-in limit
             // replaces it.
             EXPECT_EQ(l.settings.importRules.maxMessageBytes, kBuiltInMaxMessageBytes);
         }},
        {"opening the last database is on unless turned off", "[Settings]\nFindInNext=1\n",
         [](const Loaded& l) { EXPECT_TRUE(l.settings.openLastDatabase); }},
        {"opening the last database turned off", "[Settings]\nOpenLastDatabase=0\n",
         [](const Loaded& l) { EXPECT_FALSE(l.settings.openLastDatabase); }},
        {"the last message beside the recent files", "[Files]\n1=/a/x.db\nLastMessage=42\n",
         [](const Loaded& l) { EXPECT_EQ(l.window.lastMessageId, 42); }},
        {"a negative last message is none", "[Files]\nLastMessage=-5\n",
         [](const Loaded& l) { EXPECT_EQ(l.window.lastMessageId, 0); }},
        {"an order of its own name beside the older switch",
         "[Settings]\nSortByID=0\nSortOrder=date\n",
         [](const Loaded& l) { EXPECT_EQ(l.window.order, ListOrder::Date); }},
        {"an order name not known keeps the older switch",
         "[Settings]\nSortByID=1\nSortOrder=Calendar\n",
         [](const Loaded& l) { EXPECT_EQ(l.window.order, ListOrder::Id); }},
        {"recent duplicates keep the lower key's place",
         "[Files]\n1=/a/x.db\n2=/b/y.db\n3=/A/X.DB\n4=/c/z.db\n",
         [](const Loaded& l) {
             // Keys 1 and 3 name the same path when case is ignored. The merged entry stands in
             // the place of key 1 but has the spelling of key 3.
             EXPECT_EQ(l.recent.Paths(), (Strings{"/A/X.DB", "/b/y.db", "/c/z.db"}));
         }},
    };
    // Each round overwrites the file and loads into fresh objects, so no case depends on the one
    // before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(Load(WriteIni(c.ini)));
    }
}

TEST_F(AppSettingsTest, AStoredStyleIsTheStyleAndAMissingOneKeepsTheCurrent) {
    const std::string path = WriteIni("[Fonts]\nQuote_Style=1\nHref_Style=0\nFind_Style=x\n");
    AppSettings settings;
    // The Load helper always starts from defaults, so this test fills the settings itself. Each
    // style begins with a value other than the one in the file, which makes a replaced style and a
    // kept one easy to tell apart.
    settings.display.quoteFont.style = kFontItalic;
    settings.display.hrefFont.style = kFontUnderline;
    settings.display.findFont.style = kFontBold;
    settings.display.normalFont.style = kFontStrikeOut;
    WindowState window;
    RecentFiles recent;
    LoadAppSettings(path, settings, window, recent);
    EXPECT_EQ(settings.display.quoteFont.style, kFontBold);
    // A stored 0 is a real value and clears the underline; it does not count as a missing key.
    EXPECT_EQ(settings.display.hrefFont.style, 0);
    EXPECT_EQ(settings.display.findFont.style, kFontBold);  // no number: the current style stays
    // The file has no Normal_Style key, so the style set above stays.
    EXPECT_EQ(settings.display.normalFont.style, kFontStrikeOut);
}

TEST_F(AppSettingsTest, FailedSaveThrowsSettingsNotSaved) {
    const std::string path = WriteIni("[View]\nToolBar=1\n");
    ::chmod(path.c_str(), 0444);
    // The exception is caught by hand because its code and its path are compared, not just its
    // type.
    try {
        SaveAppSettings(path, AppSettings{}, BuiltInWindowState(), RecentFiles{});
        FAIL() << "a read-only file was written";
    } catch (const UserError& error) {
        EXPECT_EQ(error.Details(), Failure(FailureCode::SettingsNotSaved, path));
    }
    // The failed save must not have emptied or shortened the file.
    EXPECT_EQ(BytesOf(path), "[View]\nToolBar=1\n");
}

TEST_F(AppSettingsTest, SettingsPathFromArguments) {
    const std::string first = WriteIni("");
    const std::string second = PathOf("second.ini");
    WriteBytes(second, "");
    const std::string missing = PathOf("missing.ini");
    // The arguments as the program receives them, and the path that should come out, with the text
    // default standing for the fallback.
    struct Case {
        Strings args;
        std::string expected;
    };
    // An argument counts when it starts with /i= in either case and names an existing file; a
    // missing file, a directory and an empty name are passed over. The last one that counts wins,
    // so second.ini followed by missing.ini still gives second.ini.
    const std::vector<Case> cases = {
        {{}, "default"},
        {{"/i=" + first}, first},
        {{"/I=" + first}, first},
        {{"/i=" + missing}, "default"},
        {{"/i=" + first, "/i=" + second}, second},
        {{"/i=" + second, "/i=" + missing}, second},
        {{"konf.db", "-i=" + first, "/j=" + first, "x/i=" + first}, "default"},
        {{"/i=" + dir_.string()}, "default"},
        {{"/i="}, "default"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsPathFromArguments(c.args, "default"), c.expected)
            << (c.args.empty() ? "" : c.args[0]);
    }
}

TEST_F(AppSettingsTest, DefaultPathInTheConfigHomeOrBesideTheExecutableWhenAlreadyThere) {
    {
        // A writable directory beside the executable gets no file of its own...
        const ScopedEnv xdg("XDG_CONFIG_HOME", PathOf("config"));
        // No tolvaro.ini lies in the directory yet, so the path in the configuration home is
        // chosen.
        EXPECT_EQ(DefaultSettingsPath(dir_.string()), PathOf("config/tolvaro/tolvaro.ini"));
        // ...but a portable copy that keeps its file there goes on using it.
        std::ofstream(PathOf("tolvaro.ini")) << "[View]\n";
        // The variable is still set here, so the file beside the executable goes before the
        // configuration home.
        EXPECT_EQ(DefaultSettingsPath(dir_.string()), PathOf("tolvaro.ini"));
    }

    // A directory that does not exist cannot hold a settings file, which leaves the choice to the
    // environment.
    const std::string gone = PathOf("no/such/dir");
    {
        const ScopedEnv xdg("XDG_CONFIG_HOME", PathOf("config"));
        const std::string path = DefaultSettingsPath(gone);
        EXPECT_EQ(path, PathOf("config/tolvaro/tolvaro.ini"));
        // The returned path must be usable as it is: its directories do not exist yet, and the
        // save creates them.
        SaveAppSettings(path, AppSettings{}, BuiltInWindowState(), RecentFiles{});
        EXPECT_GE(FileSizeOf(path), 1);
    }
    // The XDG rules want an absolute path here, so a relative one is ignored and the choice falls
    // to .config under HOME.
    const ScopedEnv xdg("XDG_CONFIG_HOME", "relative/ignored");
    // Both variables get their former values back at the end of the test, in the reverse order.
    const ScopedEnv home("HOME", PathOf("home"));
    EXPECT_EQ(DefaultSettingsPath(gone), PathOf("home/.config/tolvaro/tolvaro.ini"));
}

}  // namespace
}  // namespace tolvaro::settings
