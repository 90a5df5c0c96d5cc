#include "core/mail/HeaderWords.h"

#include <optional>

#include "core/mail/AsciiText.h"
#include "core/mail/Charsets.h"
#include "core/mail/Codecs.h"

namespace tolvaro::mail {
namespace {

// The charsets whose words are decoded: the original four always, UTF-8 and WINDOWS-1252 only
// when the text is converted, as their bytes mean nothing in code page 1250.
bool IsDecodedCharset(Charset charset, CharsetHandling handling) {
    switch (charset) {
        case Charset::Iso8859_1:
        case Charset::Iso8859_2:
        case Charset::Windows1250:
        case Charset::UsAscii:
            return true;
        case Charset::Utf8:
        case Charset::Windows1252:
            return handling == CharsetHandling::Convert;
        case Charset::Unknown:
            break;
    }
    return false;
}

struct EncodedWord {
    size_t end = 0;  // just after its closing "?="
    Charset charset = Charset::Unknown;
    std::string decoded;
};

// The encoded word that starts at the given "=?", if it is one of ours. A charset name is
// matched whole, blanks or quotes around it are not allowed.
std::optional<EncodedWord> EncodedWordAt(std::string_view value, size_t start,
                                         CharsetHandling handling) {
    const size_t charsetStart = start + 2;
    const size_t charsetEnd = value.find('?', charsetStart);
    if (charsetEnd == std::string_view::npos) return std::nullopt;
    const std::string_view name = value.substr(charsetStart, charsetEnd - charsetStart);
    const Charset charset = name.find_first_of(" \t\"") == std::string_view::npos
                                ? CharsetNamed(name)
                                : Charset::Unknown;
    if (!IsDecodedCharset(charset, handling)) return std::nullopt;
    const size_t textStart = charsetEnd + 3;
    if (textStart > value.size() || value[charsetEnd + 2] != '?') return std::nullopt;
    const char encoding = AsciiUpperChar(value[charsetEnd + 1]);
    if (encoding != 'Q' && encoding != 'B') return std::nullopt;
    const size_t textEnd = value.find('?', textStart);
    if (textEnd == std::string_view::npos || textEnd + 1 >= value.size() ||
        value[textEnd + 1] != '=')
        return std::nullopt;
    const std::string_view text = value.substr(textStart, textEnd - textStart);
    return EncodedWord{textEnd + 2, charset,
                       encoding == 'Q' ? DecodeQuotedLine(text, QuotedRules::HeaderWord).text
                                       : DecodeBase64Text(text)};
}

bool OnlyBlanks(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

// The decoded text of words that follow each other in one charset, converted when it is done.
class DecodedRun {
  public:
    explicit DecodedRun(CharsetHandling handling) : handling_(handling) {}

    bool Continues(Charset charset) const { return !bytes_.empty() && charset == charset_; }
    void Add(Charset charset, const std::string& decoded) {
        charset_ = charset;
        bytes_ += decoded;
    }
    void FlushInto(std::string& result) {
        result +=
            handling_ == CharsetHandling::Convert ? ConvertToCp1250(bytes_, charset_) : bytes_;
        bytes_.clear();
    }

  private:
    const CharsetHandling handling_;
    Charset charset_ = Charset::Unknown;
    std::string bytes_;
};

}  // namespace

std::string DecodeHeaderWord(std::string_view value, CharsetHandling handling) {
    std::string result;
    DecodedRun run(handling);
    size_t copiedUpTo = 0;
    bool afterWord = false;
    for (size_t at = value.find("=?"); at != std::string_view::npos;
         at = value.find("=?", at + 1)) {
        std::optional<EncodedWord> word = EncodedWordAt(value, at, handling);
        if (!word) continue;
        const std::string_view between = value.substr(copiedUpTo, at - copiedUpTo);
        const bool joined = afterWord && OnlyBlanks(between);
        if (!(joined && run.Continues(word->charset))) run.FlushInto(result);
        if (!joined) result += between;
        run.Add(word->charset, word->decoded);
        copiedUpTo = word->end;
        afterWord = true;
        at = word->end - 1;
    }
    if (!afterWord) return std::string(value);
    run.FlushInto(result);
    result += value.substr(copiedUpTo);
    return result;
}

}  // namespace tolvaro::mail
