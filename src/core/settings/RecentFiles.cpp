#include "core/settings/RecentFiles.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/settings/AppSettings.h"
#include "core/settings/IniFile.h"
#include "core/util/Cp1250.h"
#include "core/util/UserError.h"

namespace tolvaro::settings {
namespace {

constexpr const char* kPathSection = "Path";
constexpr std::string_view kEllipsisDir = ".../";
constexpr std::string_view kRootEllipsisDir = "/.../";

// Decodes one UTF-8 sequence at the start of the text; nothing for a malformed, overlong or
// surrogate sequence.
std::optional<std::pair<char32_t, size_t>> DecodeUtf8(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return std::pair{char32_t{lead}, size_t{1}};
    size_t length;
    char32_t ch;
    char32_t smallest;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, ch = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, ch = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, ch = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        ch = (ch << 6) | (byte(i) & 0x3F);
    }
    if (ch < smallest || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
    return std::pair{ch, length};
}

void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// Upper-cases the characters of a UTF-8 path that code page 1250 knows, by the code page's own
// case table, so that paths fold exactly as the program's texts do. Other characters and bytes
// that are not UTF-8 stay as they are.
std::string FoldPathCase(std::string_view path) {
    std::string folded;
    folded.reserve(path.size());
    while (!path.empty()) {
        const auto decoded = DecodeUtf8(path);
        if (!decoded) {
            folded += path.front();
            path.remove_prefix(1);
            continue;
        }
        char32_t ch = decoded->first;
        if (const auto byte = cp1250::FromUnicode(ch))
            ch = cp1250::ToUnicode(cp1250::UpperByte(*byte));
        AppendUtf8(folded, ch);
        path.remove_prefix(decoded->second);
    }
    return folded;
}

// One step of shortening a directory part: its first directory after the root becomes "...".
std::string CutFirstDirectory(std::string_view dir) {
    if (dir == "/") return "";
    const bool rooted = dir.front() == '/';
    if (rooted) dir.remove_prefix(1);
    if (dir.substr(0, kEllipsisDir.size()) == kEllipsisDir) dir.remove_prefix(kEllipsisDir.size());
    const size_t slash = dir.find('/');
    std::string cut = slash == std::string_view::npos
                          ? std::string()
                          : std::string(kEllipsisDir) + std::string(dir.substr(slash + 1));
    return rooted ? "/" + cut : cut;
}

}  // namespace

bool RecentFiles::AddRecentFile(const std::string& path) {
    const std::string folded = FoldPathCase(path);
    const auto found = std::find_if(paths_.begin(), paths_.end(), [&](const std::string& entry) {
        return FoldPathCase(entry) == folded;
    });
    if (found == paths_.begin() && found != paths_.end()) return false;
    if (found != paths_.end()) {
        std::rotate(paths_.begin(), found, found + 1);
    } else {
        paths_.insert(paths_.begin(), path);
        if (paths_.size() > kMaxEntries) paths_.resize(kMaxEntries);
    }
    return true;
}

std::string RecentFileCaption(size_t position, const std::string& displayName) {
    std::string caption(1, '&');
    caption.append(std::to_string(position)).append("  ").append(displayName);
    return caption;
}

std::string MinimizeName(const std::string& path, int maxWidth,
                         const std::function<int(const std::string&)>& textWidth) {
    const size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string file = path.substr(dir.size());
    while (!dir.empty() && textWidth(dir + file) > maxWidth)
        dir = dir == kRootEllipsisDir ? std::string(kEllipsisDir) : CutFirstDirectory(dir);
    return dir + file;
}

std::string ReadPath(const std::string& settingsPath, const std::string& name,
                     const std::string& fallbackDir) {
    const std::string stored = IniFile(settingsPath).ReadString(kPathSection, name, "");
    return stored.empty() ? fallbackDir : stored;
}

void WritePath(const std::string& settingsPath, const std::string& name,
               const std::string& directory) {
    std::string value = directory;
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    IniFile ini(settingsPath);
    ini.WriteString(kPathSection, name, value);
    try {
        ini.Flush();
    } catch (const std::system_error&) {
        throw UserError({FailureCode::SettingsNotSaved, settingsPath});
    }
}

}  // namespace tolvaro::settings
