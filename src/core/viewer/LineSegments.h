// How the message pane sees a message: the text split into lines, the size shown in the status
// bar, and each line classified and cut into plain text, links and searched words. The pane
// only applies a font per segment and appends it, so everything that decides something lives
// here and runs without a window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/TextEncoding.h"
#include "core/viewer/LinkExtent.h"

namespace tolvaro::viewer {

// The lines of a message text. A line ends at CR LF, at a lone CR or at a lone LF; text after
// the last line end is one more line, and an empty text has no lines.
std::vector<std::string> SplitMailLines(std::string_view text);

// The length of the lines joined with CR LF after every line: the size the status bar shows,
// and what decides whether a message counts as long.
size_t MailShownLength(const std::vector<std::string>& lines);

// The length in kilobytes, "%.1f KB", with "." as decimal separator whatever the locale.
std::string FormatMailSize(size_t length);

enum class SegmentKind { Text, Link, FoundWord };

struct Segment {
    std::string text;
    SegmentKind kind;
};

struct RenderedLine {
    bool quote = false;  // the line's text segments take the quote font
    std::vector<Segment> segments;
};

// Classifies one message line and cuts it into segments, left to right without overlap. The
// links are those of LinksOfLine (LinkExtent.h); carried is the part of the line that goes on
// with the previous line's link (LinkContinuation), a link too. With markFindWords, the earliest
// occurrence of any non-empty entry of findWords (as find-in-text compares them: case ignored, with
// ignoreDiacritics also diacritics) is a searched word, as long as the text it matched; at the same
// position the earlier entry wins, and a link that starts at or before it wins over it.
// Concatenating the segments' texts gives the line back. The line and the words are in the encoding
// given; in UTF-8 a segment never begins or ends inside a character.
RenderedLine SegmentLine(std::string_view line, const std::vector<std::string>& findWords,
                         bool markFindWords, bool ignoreDiacritics,
                         TextEncoding texts = TextEncoding::Cp1250, LinkSpan carried = {});

}  // namespace tolvaro::viewer
