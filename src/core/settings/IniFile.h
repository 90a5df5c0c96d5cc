// An INI text file of code page 1250 bytes: "[section]" lines and "key=value" lines. The settings
// file and every side file go through this class, so they share its reading and writing rules:
//
// - Section and key names match without regard to the case of a to z. Of two sections, or two
//   keys in one section, with the same name the first one counts, for reading and for writing.
// - A value is the text after the first "=", without surrounding blanks (space, tab); a value
//   that begins and ends with the same quote character (" or ') loses those two. At most 2047
//   characters are returned.
// - A missing file, section or key gives the caller's default. Reading never fails, whatever
//   the file holds; lines in a section without "=" are skipped, lines before the first section
//   belong to none.
//
// The file is read once by the constructor and written as a whole by Flush; it is never held
// open in between. Writes change the text in memory only. Lines that no write touched keep
// their bytes; every line is written with a "\n" ending, whichever ending it was read with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvaro::settings {

class IniFile {
  public:
    // The longest value ReadString returns.
    static constexpr size_t kMaxValueLength = 2047;

    // Loads the file now if it exists and can be read; otherwise starts empty.
    explicit IniFile(std::string path);

    const std::string& Path() const { return path_; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;

    // "0x" or "0X" and up to eight hexadecimal digits (their 32 bits, so 0xFF000008 is the
    // negative colour value it stands for), or decimal digits with an optional sign that fit in
    // 32 bits. Anything else, and any trailing text, gives the default.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;

    // An integer: 0 is false, any other value true; no integer gives the default.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // The number of "key=value" lines in the section (0 when there is none). Counts stored in a
    // file are bounded by it, so that a damaged count cannot make a reader run for ever.
    size_t KeyLineCount(std::string_view section) const;

    // Replaces the key's value where the key stands, or adds the key after the last key line of
    // its section; a missing section is added at the end of the file. CR and LF in the value
    // become blanks, so a value can never add lines of its own.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    // Takes every line of the key out of its section, so that reading it gives the default.
    void RemoveKey(std::string_view section, std::string_view key);

    // Writes the whole text to the file. Throws std::system_error when the file exists without
    // write permission (also for a user whom the system would let write it), or when it cannot
    // be written. Missing parent directories are created. The text goes to a temporary file
    // beside the target that then replaces it with the target's permission bits, so a failure
    // never leaves a half-written file; only a directory that refuses the temporary file makes
    // it write the target in place.
    void Flush();

  private:
    // Names are looked up by their ASCII upper-case form; the first occurrence is kept.
    using NameIndex = std::unordered_map<std::string, size_t>;

    struct Section {
        std::vector<std::string> lines;  // the header line first
        NameIndex keys;                  // key -> index in lines
        size_t lastKeyLine = 0;          // index in lines; 0 while it has no key line
        size_t keyLineCount = 0;         // duplicates included
    };

    void Parse(std::string_view text);
    void AddLine(std::string line);
    const Section* FindSection(std::string_view name) const;
    const std::string* FindLine(std::string_view section, std::string_view key) const;
    std::string Serialize() const;

    std::string path_;
    std::vector<std::string> preamble_;  // lines before the first section
    std::vector<Section> sections_;
    NameIndex sectionIndex_;
};

}  // namespace tolvaro::settings
