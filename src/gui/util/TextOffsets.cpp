#include "gui/util/TextOffsets.h"

#include <algorithm>

namespace tolvaro::gui {
namespace {

// The UTF-8 length of the character that starts at text[at], and how many code units it takes;
// a lone surrogate is written as "?", as QString::toUtf8 writes it.
struct Utf8Step {
    size_t bytes;
    qsizetype units;
};

Utf8Step StepAt(const QString& text, qsizetype at) {
    const char16_t unit = text[at].unicode();
    if (unit < 0x80) return {1, 1};
    if (unit < 0x800) return {2, 1};
    if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return {4, 2};
    if (QChar::isSurrogate(unit)) return {1, 1};
    return {3, 1};
}

}  // namespace

size_t ByteOffsetAt(const QString& text, qsizetype position, TextEncoding encoding) {
    const qsizetype end = std::clamp<qsizetype>(position, 0, text.size());
    if (encoding == TextEncoding::Cp1250) return static_cast<size_t>(end);
    size_t offset = 0;
    for (qsizetype at = 0; at < end;) {
        const Utf8Step step = StepAt(text, at);
        offset += step.bytes;
        at += step.units;
    }
    return offset;
}

qsizetype PositionOfByte(const QString& text, size_t offset, TextEncoding encoding) {
    if (encoding == TextEncoding::Cp1250)
        return static_cast<qsizetype>(std::min(offset, static_cast<size_t>(text.size())));
    size_t passed = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        const Utf8Step step = StepAt(text, at);
        if (passed + step.bytes > offset) break;
        passed += step.bytes;
        at += step.units;
    }
    return at;
}

}  // namespace tolvaro::gui
