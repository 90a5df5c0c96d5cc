// Where the links of a message line begin and end, as people write them in mail: a link begins
// with "http://", "https://" or "ftp://" in any case, wherever it stands ("(http://…",
// "<http://…", "[http://…", "\"http://…"), and runs to the next blank, "<", ">" or, after an
// opening quote, the quote that closes it. What ends a sentence or the brackets around it is
// taken off its end: ".", ",", ":", ";", "!", "?" and a ")" or "]" that closes no "(" or "[" of
// the link itself (so "http://en.wikipedia.org/wiki/Tree_(graph)" keeps its ")").
//
// A link in "<…>" whose ">" is not on its line was wrapped by the writer's mail program: when
// the next line begins (after blanks) with text up to a ">" that has no blank in it, that text
// goes on with the link, and the two parts are one link.
//
// Positions are bytes; only ASCII decides, so lines of either encoding work alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaro::viewer {

struct LinkSpan {
    size_t begin = 0;
    size_t end = 0;  // one past the link's last byte
    bool operator==(const LinkSpan&) const = default;
    bool Empty() const { return end <= begin; }
};

// The links of a line, left to right.
std::vector<LinkSpan> LinksOfLine(std::string_view line);

// The part of nextLine that goes on with the last link of line; empty when there is none.
LinkSpan LinkContinuation(std::string_view line, std::string_view nextLine);

// The whole link whose part stands at the byte position of the line, with its part on the line
// before or after it; empty when no link stands there.
std::string LinkAt(std::string_view line, size_t position, std::string_view previousLine = {},
                   std::string_view nextLine = {});

}  // namespace tolvaro::viewer
