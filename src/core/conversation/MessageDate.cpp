#include "core/conversation/MessageDate.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/conversation/CivilDate.h"
#include "core/util/Cp1250.h"
#include "core/util/Cp1250Substitutes.h"
#include "core/util/TextHelpers.h"
#include "core/util/Utf8.h"

// The text is cut into tokens (runs of digits, runs of letters; parentheses open and close
// comments, everything else separates). The parts are then found in a fixed order, each
// marking the tokens it takes: the time (the one unmistakable "h:mm" shape), the zone, the date
// (around a month name, or as three numbers joined by one separator), and last a time written
// with dots after the date. What no step takes is ignored.

namespace tolvaro::conversation {
namespace {

constexpr size_t kMaxTextLength = 512;
constexpr int kMaxTokens = 40;

// A folded word is compared by its first eight bytes packed into one integer and its length.
constexpr uint64_t Pack(std::string_view word) {
    uint64_t key = 0;
    for (size_t i = 0; i < word.size() && i < 8; ++i) {
        key |= static_cast<uint64_t>(static_cast<unsigned char>(word[i])) << (8 * i);
    }
    return key;
}

enum class WordKind : uint8_t { Month, Zone, Meridiem };

struct Keyword {
    uint64_t key;
    uint8_t length;
    WordKind kind;
    int16_t value;     // month 1 to 12; zone offset in minutes; 0 for AM, 12 for PM
    uint8_t priority;  // of month names: the first name of the highest priority is the month
};

constexpr Keyword K(std::string_view word, WordKind kind, int value, int priority = 0) {
    return {Pack(word), static_cast<uint8_t>(word.size()), kind, static_cast<int16_t>(value),
            static_cast<uint8_t>(priority)};
}

constexpr WordKind M = WordKind::Month;
constexpr WordKind Z = WordKind::Zone;
// English names and their RFC abbreviations are certain; full Czech and German names too.
// The Czech three-letter abbreviations are also ordinary words ("pro", "lis"), so a full name
// elsewhere in the text wins over them.
constexpr int kName = 3;
constexpr int kShortCzech = 2;
constexpr int kRoman = 1;

// Folded words only: diacritics are gone ("září" is "zari", "März" is "marz").
constexpr Keyword kKeywords[] = {
    // English
    K("jan", M, 1, kName), K("january", M, 1, kName), K("feb", M, 2, kName),
    K("february", M, 2, kName), K("mar", M, 3, kName), K("march", M, 3, kName),
    K("apr", M, 4, kName), K("april", M, 4, kName), K("may", M, 5, kName), K("jun", M, 6, kName),
    K("june", M, 6, kName), K("jul", M, 7, kName), K("july", M, 7, kName), K("aug", M, 8, kName),
    K("august", M, 8, kName), K("sep", M, 9, kName), K("sept", M, 9, kName),
    K("september", M, 9, kName), K("oct", M, 10, kName), K("october", M, 10, kName),
    K("nov", M, 11, kName), K("november", M, 11, kName), K("dec", M, 12, kName),
    K("december", M, 12, kName),
    // Czech: nominative, genitive ("2. ledna"), abbreviation
    K("leden", M, 1, kName), K("ledna", M, 1, kName), K("led", M, 1, kShortCzech),
    K("unor", M, 2, kName), K("unora", M, 2, kName), K("uno", M, 2, kShortCzech),
    K("brezen", M, 3, kName), K("brezna", M, 3, kName), K("bre", M, 3, kShortCzech),
    K("duben", M, 4, kName), K("dubna", M, 4, kName), K("dub", M, 4, kShortCzech),
    K("kveten", M, 5, kName), K("kvetna", M, 5, kName), K("kve", M, 5, kShortCzech),
    K("cerven", M, 6, kName), K("cervna", M, 6, kName), K("cer", M, 6, kShortCzech),
    K("cervenec", M, 7, kName), K("cervence", M, 7, kName), K("cvc", M, 7, kShortCzech),
    K("srpen", M, 8, kName), K("srpna", M, 8, kName), K("srp", M, 8, kShortCzech),
    K("zari", M, 9, kName), K("zar", M, 9, kShortCzech), K("rijen", M, 10, kName),
    K("rijna", M, 10, kName), K("rij", M, 10, kShortCzech), K("listopad", M, 11, kName),
    K("listopadu", M, 11, kName), K("lis", M, 11, kShortCzech), K("prosinec", M, 12, kName),
    K("prosince", M, 12, kName), K("pro", M, 12, kShortCzech),
    // German, where it differs from the English
    K("januar", M, 1, kName), K("februar", M, 2, kName), K("marz", M, 3, kName),
    K("maerz", M, 3, kName), K("mrz", M, 3, kName), K("mai", M, 5, kName), K("juni", M, 6, kName),
    K("juli", M, 7, kName), K("okt", M, 10, kName), K("oktober", M, 10, kName),
    K("dez", M, 12, kName), K("dezember", M, 12, kName),
    // Zones: offsets east of UTC in minutes
    K("ut", Z, 0), K("utc", Z, 0), K("gmt", Z, 0), K("z", Z, 0), K("wet", Z, 0), K("west", Z, 60),
    K("bst", Z, 60), K("cet", Z, 60), K("cest", Z, 120), K("met", Z, 60), K("mest", Z, 120),
    K("mez", Z, 60), K("mesz", Z, 120), K("sec", Z, 60), K("selc", Z, 120), K("eet", Z, 120),
    K("eest", Z, 180), K("msk", Z, 180), K("msd", Z, 240), K("est", Z, -300), K("edt", Z, -240),
    K("cst", Z, -360), K("cdt", Z, -300), K("mst", Z, -420), K("mdt", Z, -360), K("pst", Z, -480),
    K("pdt", Z, -420), K("akst", Z, -540), K("akdt", Z, -480), K("hst", Z, -600), K("ast", Z, -240),
    K("adt", Z, -180), K("nst", Z, -210), K("ndt", Z, -150), K("jst", Z, 540), K("kst", Z, 540),
    K("hkt", Z, 480), K("sgt", Z, 480), K("awst", Z, 480), K("acst", Z, 570), K("aest", Z, 600),
    K("aedt", Z, 660), K("nzst", Z, 720), K("nzdt", Z, 780),
    // Morning and afternoon
    K("am", WordKind::Meridiem, 0), K("pm", WordKind::Meridiem, 12)};

// The tables of the reader, made once. A byte for comparing words: lower case, without
// diacritics, so that "ÚNORA", "února" and "unora" all read "unora"; 0 for a byte that belongs
// to no word. And the keywords by a hash of their packed form, probed in a row.
class DateWords {
  public:
    DateWords() {
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                                (byte >= 0x80 && (cp1250::LowerByte(byte) != byte ||
                                                  cp1250::UpperByte(byte) != byte));
            if (!letter) continue;
            unsigned char base = cp1250::FoldDiacriticsByte(byte);
            if (base >= 'A' && base <= 'Z') base = static_cast<unsigned char>(base + 32);
            folded_[b] = base;
        }
        for (const Keyword& k : kKeywords) {
            size_t i = SlotOf(k.key, k.length);
            while (keywords_[i] != nullptr) i = (i + 1) % keywords_.size();
            keywords_[i] = &k;
        }
    }

    const std::array<unsigned char, 256>& Folded() const { return folded_; }

    const Keyword* Find(uint64_t key, uint8_t length) const {
        for (size_t i = SlotOf(key, length); keywords_[i] != nullptr;
             i = (i + 1) % keywords_.size()) {
            if (keywords_[i]->key == key && keywords_[i]->length == length) return keywords_[i];
        }
        return nullptr;
    }

  private:
    static size_t SlotOf(uint64_t key, uint8_t length) {
        return static_cast<size_t>(((key ^ length) * 0x9E3779B97F4A7C15ULL) >> 55);  // 0 to 511
    }

    std::array<unsigned char, 256> folded_{};
    std::array<const Keyword*, 512> keywords_{};
};

const DateWords& Words() {
    static const DateWords words;
    return words;
}

// Every field is set when a token is made: the array of tokens is not cleared for each text.
struct Token {
    uint16_t gapStart;  // the bytes between the token before and this one begin here
    uint16_t start;
    uint16_t end;
    bool isNumber;
    bool inComment;
    bool used;
    uint8_t digits;          // numbers: how many digits (at most 255 counted)
    uint8_t length;          // words: how many letters (at most 255 counted)
    int64_t value;           // numbers: the value of the first 18 digits; words: the packed key
    const Keyword* keyword;  // words: what the word means to a date, if anything
};

struct Moment {
    int64_t year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int zoneMinutes = 0;
    bool haveTime = false;
    bool haveZone = false;
};

class DateReader {
  public:
    explicit DateReader(std::string_view text)
        : text_(text.substr(0, kMaxTextLength)), words_(Words()), folded_(words_.Folded()) {}

    std::optional<int64_t> Read() {
        Tokenize();
        if (!FindTime(false)) FindTime(true);
        if (!FindNumericZone()) return std::nullopt;
        if (!moment_.haveZone && !FindZoneName(false)) FindZoneName(true);
        int lastDateToken = -1;
        if (!FindDate(lastDateToken)) return std::nullopt;
        if (!moment_.haveTime) FindDottedTime(lastDateToken);
        return SecondsOf(moment_);
    }

  private:
    void Tokenize() {
        int depth = 0;
        size_t gapStart = 0;
        size_t i = 0;
        const size_t n = text_.size();
        while (i < n && count_ < kMaxTokens) {
            const auto byte = static_cast<unsigned char>(text_[i]);
            if (byte == '(') {
                ++depth;
                ++i;
            } else if (byte == ')') {
                if (depth > 0) --depth;
                ++i;
            } else if (IsDigit(byte)) {
                Token& t = NewToken(gapStart, i, depth);
                t.isNumber = true;
                for (; i < n && IsDigit(static_cast<unsigned char>(text_[i])); ++i) {
                    if (t.digits < 18) t.value = t.value * 10 + (text_[i] - '0');
                    if (t.digits < 255) ++t.digits;
                }
                t.end = static_cast<uint16_t>(i);
                gapStart = i;
            } else if (folded_[byte] != 0) {
                Token& t = NewToken(gapStart, i, depth);
                for (; i < n; ++i) {
                    const unsigned char f = folded_[static_cast<unsigned char>(text_[i])];
                    if (f == 0) break;
                    if (t.length < 8) t.value |= static_cast<int64_t>(f) << (8 * t.length);
                    if (t.length < 255) ++t.length;
                }
                t.end = static_cast<uint16_t>(i);
                t.keyword = LookUp(t);
                gapStart = i;
            } else {
                ++i;
            }
        }
    }

    Token& NewToken(size_t gapStart, size_t start, int depth) {
        Token& t = tokens_[count_++];
        t.gapStart = static_cast<uint16_t>(gapStart);
        t.start = static_cast<uint16_t>(start);
        t.end = t.start;
        t.isNumber = false;
        t.inComment = depth > 0;
        t.used = false;
        t.digits = 0;
        t.length = 0;
        t.value = 0;
        t.keyword = nullptr;
        return t;
    }

    static bool IsDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }
    static bool IsSpaceBreakOrNoBreakSpace(char c) { return IsSpaceOrBreak(c) || c == '\xA0'; }

    std::string_view Gap(int i) const {
        return text_.substr(tokens_[i].gapStart, tokens_[i].start - tokens_[i].gapStart);
    }

    // The one separator between a token and the one before, blanks aside ("." in "2. 1."), ' '
    // when there are only blanks, 0 when the two touch or the gap holds more than one mark.
    char Separator(int i) const {
        char mark = 0;
        bool blank = false;
        for (char c : Gap(i)) {
            if (IsSpaceBreakOrNoBreakSpace(c)) {
                blank = true;
            } else if (mark != 0) {
                return 0;
            } else {
                mark = c;
            }
        }
        return mark != 0 ? mark : (blank ? ' ' : 0);
    }

    bool IsFreeNumber(int i, bool inComment = false) const {
        return i >= 0 && i < count_ && tokens_[i].isNumber && !tokens_[i].used &&
               tokens_[i].inComment == inComment;
    }

    const Keyword* LookUp(const Token& word) const {
        return words_.Find(static_cast<uint64_t>(word.value), word.length);
    }

    const Keyword* KeywordOf(int i) const { return tokens_[i].keyword; }

    // I to XII in upper case, as Czech dates write the month ("2. XII. 2006"); 0 otherwise.
    int RomanMonthOf(int i) const {
        const Token& t = tokens_[i];
        if (t.isNumber || t.length > 4) return 0;
        int value = 0;
        int previous = 0;
        for (int k = t.end - 1; k >= t.start; --k) {
            const char c = text_[k];
            const int digit = c == 'I' ? 1 : c == 'V' ? 5 : c == 'X' ? 10 : 0;
            if (digit == 0) return 0;
            value += digit < previous ? -digit : digit;
            if (digit > previous) previous = digit;
        }
        static constexpr std::string_view kRomans[] = {"I",   "II",   "III", "IV", "V",  "VI",
                                                       "VII", "VIII", "IX",  "X",  "XI", "XII"};
        if (value < 1 || value > 12) return 0;
        return text_.substr(t.start, t.end - t.start) == kRomans[value - 1] ? value : 0;
    }

    // h:mm or h:mm:ss, with a fraction of a second and AM or PM after it.
    bool FindTime(bool inComment) {
        for (int i = 0; i + 1 < count_; ++i) {
            if (!IsFreeNumber(i, inComment) || tokens_[i].digits > 2) continue;
            if (!IsFreeNumber(i + 1, inComment) || Gap(i + 1) != ":") continue;
            if (tokens_[i + 1].digits > 2) continue;
            moment_.haveTime = true;
            moment_.hour = static_cast<int>(tokens_[i].value);
            moment_.minute = static_cast<int>(tokens_[i + 1].value);
            tokens_[i].used = tokens_[i + 1].used = true;
            int last = i + 1;
            if (IsFreeNumber(last + 1, inComment) && Gap(last + 1) == ":" &&
                tokens_[last + 1].digits <= 2) {
                ++last;
                moment_.second = static_cast<int>(tokens_[last].value);
                tokens_[last].used = true;
                if (IsFreeNumber(last + 1, inComment) &&
                    (Gap(last + 1) == "." || Gap(last + 1) == ",")) {
                    ++last;
                    tokens_[last].used = true;
                }
            }
            timeEnd_ = last;
            ApplyMeridiem(last + 1);
            return true;
        }
        return false;
    }

    void ApplyMeridiem(int i) {
        if (i >= count_ || tokens_[i].isNumber) return;
        const Keyword* k = KeywordOf(i);
        if (k == nullptr || k->kind != WordKind::Meridiem) return;
        tokens_[i].used = true;
        if (moment_.hour < 1 || moment_.hour > 12) return;  // "15:04 PM": the hour says it all
        moment_.hour = moment_.hour % 12 + k->value;
    }

    // "+0100", "-05:00", "+01", "GMT+1": a sign that touches its number, after the time or
    // after a blank or a zone name, so that the dashes of "2006-01-02" are no zone. False when
    // a zone is written but cannot be one.
    bool FindNumericZone() {
        for (int i = 0; i < count_; ++i) {
            if (!IsFreeNumber(i)) continue;
            const std::string_view gap = Gap(i);
            if (gap.empty() || (gap.back() != '+' && gap.back() != '-')) continue;
            const bool afterTime = moment_.haveTime && i == timeEnd_ + 1 && gap.size() == 1;
            const bool afterBlank =
                gap.size() >= 2 && IsSpaceBreakOrNoBreakSpace(gap[gap.size() - 2]);
            bool afterZoneName = false;
            if (i > 0 && gap.size() == 1) {
                const Keyword* k = KeywordOf(i - 1);
                afterZoneName = k != nullptr && k->kind == WordKind::Zone && k->value == 0;
            }
            if (!afterTime && !afterBlank && !afterZoneName) continue;
            const Token& t = tokens_[i];
            int hours = 0;
            int minutes = 0;
            if (t.digits == 3 || t.digits == 4) {
                hours = static_cast<int>(t.value / 100);
                minutes = static_cast<int>(t.value % 100);
            } else if (t.digits <= 2) {
                hours = static_cast<int>(t.value);
                if (IsFreeNumber(i + 1) && Gap(i + 1) == ":" && tokens_[i + 1].digits == 2) {
                    minutes = static_cast<int>(tokens_[i + 1].value);
                    tokens_[i + 1].used = true;
                }
            } else {
                return false;
            }
            if (hours > 23 || minutes > 59) return false;
            tokens_[i].used = true;
            moment_.haveZone = true;
            moment_.zoneMinutes = (hours * 60 + minutes) * (gap.back() == '-' ? -1 : 1);
            return true;
        }
        return true;
    }

    // The last zone name counts: a weekday may read as one ("Út" is "ut"), and comes first.
    bool FindZoneName(bool inComment) {
        for (int i = count_ - 1; i >= 0; --i) {
            if (tokens_[i].isNumber || tokens_[i].inComment != inComment) continue;
            const Keyword* k = KeywordOf(i);
            if (k == nullptr || k->kind != WordKind::Zone) continue;
            moment_.haveZone = true;
            moment_.zoneMinutes = k->value;
            return true;
        }
        return false;
    }

    // The month name outside comments that decides the date: of the highest priority, the
    // first. Its value goes to month; -1 when there is none.
    int FindMonthName(int& month) const {
        int best = -1;
        int bestPriority = 0;
        for (int i = 0; i < count_; ++i) {
            if (tokens_[i].isNumber || tokens_[i].inComment) continue;
            int value = 0;
            int priority = 0;
            if (const Keyword* k = KeywordOf(i); k != nullptr && k->kind == WordKind::Month) {
                value = k->value;
                priority = k->priority;
            } else if ((value = RomanMonthOf(i)) != 0) {
                priority = kRoman;
            }
            if (priority > bestPriority) {
                best = i;
                bestPriority = priority;
                month = value;
            }
        }
        return best;
    }

    int NextFreeNumber(int from) const {
        for (int i = from; i < count_; ++i) {
            if (IsFreeNumber(i)) return i;
        }
        return -1;
    }

    // "st", "nd", "rd", "th" after a day: "2nd Jan".
    bool IsOrdinalSuffix(int i) const {
        if (i < 0 || tokens_[i].isNumber || tokens_[i].length != 2 || !Gap(i).empty()) {
            return false;
        }
        const auto key = static_cast<uint64_t>(tokens_[i].value);
        return key == Pack("st") || key == Pack("nd") || key == Pack("rd") || key == Pack("th");
    }

    bool FindDate(int& lastToken) {
        int month = 0;
        const int monthToken = FindMonthName(month);
        int dayToken = -1;
        int yearToken = -1;
        if (monthToken >= 0) {
            int before = monthToken - 1;
            if (IsOrdinalSuffix(before)) --before;
            if (!IsFreeNumber(before)) before = -1;
            const int after = NextFreeNumber(monthToken + 1);
            if (before >= 0 && tokens_[before].digits <= 2) {
                dayToken = before;  // "2 Jan 2006", "2. ledna 2006"
                yearToken = after;
            } else if (before >= 0) {
                yearToken = before;  // "2006 Jan 02"
                dayToken = after;
            } else if (after >= 0) {
                dayToken = after;  // "Jan 2 2006", "January 2, 2006"
                yearToken = NextFreeNumber(after + 1);
            }
            if (dayToken < 0 || yearToken < 0 || tokens_[dayToken].digits > 2) return false;
            moment_.month = month;
        } else {
            const int first = NextFreeNumber(0);
            if (first < 0) return false;
            if (tokens_[first].digits == 8) return ReadCompactDate(first, lastToken);
            int second = first + 1;
            const int third = first + 2;
            if (!IsFreeNumber(second) || !IsFreeNumber(third)) return false;
            const char separator = Separator(second);
            if ((separator != '.' && separator != '-' && separator != '/') ||
                Separator(third) != separator || tokens_[second].digits > 2) {
                return false;
            }
            if (tokens_[first].digits >= 3) {
                yearToken = first;  // "2006-01-02"
                dayToken = third;
                if (tokens_[third].digits > 2) return false;
            } else {
                dayToken = first;  // "2.1.2006"
                yearToken = third;
            }
            moment_.month = static_cast<int>(tokens_[second].value);
            tokens_[second].used = true;
            if (separator == '/' && dayToken == first && moment_.month > 12 &&
                tokens_[first].value <= 12) {
                std::swap(dayToken, second);  // the American "1/13/2006"
                moment_.month = static_cast<int>(tokens_[second].value);
            }
        }
        moment_.day = static_cast<int>(tokens_[dayToken].value);
        if (!ReadYear(tokens_[yearToken])) return false;
        tokens_[dayToken].used = tokens_[yearToken].used = true;
        lastToken = std::max({monthToken, dayToken, yearToken});
        return true;
    }

    // "20060102", and "20060102T150405" or "20060102T1504" with the time.
    bool ReadCompactDate(int first, int& lastToken) {
        const int64_t v = tokens_[first].value;
        moment_.year = v / 10000;
        moment_.month = static_cast<int>(v / 100 % 100);
        moment_.day = static_cast<int>(v % 100);
        tokens_[first].used = true;
        lastToken = first;
        const int t = first + 1;
        const int time = first + 2;
        if (moment_.haveTime || time >= count_ || tokens_[t].isNumber || tokens_[t].length != 1 ||
            tokens_[t].value != 't' || !Gap(t).empty() || !IsFreeNumber(time) ||
            !Gap(time).empty() || (tokens_[time].digits != 4 && tokens_[time].digits != 6)) {
            return true;
        }
        int64_t hms = tokens_[time].value;
        if (tokens_[time].digits == 4) hms *= 100;
        moment_.haveTime = true;
        moment_.hour = static_cast<int>(hms / 10000);
        moment_.minute = static_cast<int>(hms / 100 % 100);
        moment_.second = static_cast<int>(hms % 100);
        tokens_[time].used = true;
        lastToken = time;
        return true;
    }

    // Two-digit years are 1950 to 2049, three-digit years count from 1900 (RFC 2822).
    bool ReadYear(const Token& t) {
        if (t.digits <= 2) {
            moment_.year = t.value < 50 ? 2000 + t.value : 1900 + t.value;
        } else if (t.digits == 3) {
            moment_.year = 1900 + t.value;
        } else if (t.digits == 4) {
            moment_.year = t.value;
        } else {
            return false;
        }
        return true;
    }

    // "15.04" or "15.04.05" somewhere after the date, when no "h:mm" was found.
    void FindDottedTime(int lastDateToken) {
        const int h = NextFreeNumber(lastDateToken + 1);
        if (h < 0 || tokens_[h].digits > 2 || !IsFreeNumber(h + 1) || Gap(h + 1) != "." ||
            tokens_[h + 1].digits != 2) {
            return;
        }
        moment_.haveTime = true;
        moment_.hour = static_cast<int>(tokens_[h].value);
        moment_.minute = static_cast<int>(tokens_[h + 1].value);
        if (IsFreeNumber(h + 2) && Gap(h + 2) == "." && tokens_[h + 2].digits == 2) {
            moment_.second = static_cast<int>(tokens_[h + 2].value);
        }
    }

    static std::optional<int64_t> SecondsOf(const Moment& m) {
        if (m.year < 1000 || m.year > 9999 || m.day < 1 || m.day > DaysInMonth(m.year, m.month)) {
            return std::nullopt;
        }
        // A leap second (":60") is taken as the second after it.
        if (m.hour > 23 || m.minute > 59 || m.second > 60) return std::nullopt;
        return DaysFromCivil(m.year, m.month, m.day) * 86400 + m.hour * 3600 + m.minute * 60 +
               m.second - m.zoneMinutes * 60;
    }

    std::string_view text_;
    const DateWords& words_;
    const std::array<unsigned char, 256>& folded_;
    std::array<Token, kMaxTokens> tokens_;
    int count_ = 0;
    int timeEnd_ = -1;
    Moment moment_;
};

// The first bytes of a UTF-8 text as code page 1250, as the import writes mail into it
// (cp1250::FromUtf8): each character by its byte or its substitute, none for an invisible
// format character, "?" for an invalid byte. At most one byte a character, so the buffer never
// grows past the bytes read.
std::string_view AsCp1250(std::string_view utf8, std::array<char, kMaxTextLength>& buffer) {
    utf8 = utf8.substr(0, kMaxTextLength);
    size_t length = 0;
    for (size_t pos = 0; pos < utf8.size();) {
        const std::optional<char32_t> ch = utf8::Decode(utf8, pos);
        if (!ch) {
            buffer[length++] = '?';
        } else if (!cp1250::IsInvisibleFormatCharacter(*ch)) {
            buffer[length++] = cp1250::ByteOrSubstitute(*ch);
        }
    }
    return {buffer.data(), length};
}

}  // namespace

std::optional<int64_t> ParseMessageDate(std::string_view text, TextEncoding encoding) {
    if (encoding == TextEncoding::Cp1250) return DateReader(text).Read();
    const std::string_view read = text.substr(0, kMaxTextLength);
    if (text::IsAscii(read)) return DateReader(read).Read();
    std::array<char, kMaxTextLength> buffer;
    return DateReader(AsCp1250(read, buffer)).Read();
}

}  // namespace tolvaro::conversation
