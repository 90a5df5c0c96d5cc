// The machine-readable listing of `list` and `search` (--format json): JSON Lines, one object
// per message and line, in the order of the listing, so that a program reads it as it comes
// and a large archive needs no array held whole. Each object:
//
//   {"id":12,"thread":3,"depth":1,"date":"2027-03-01T09:00:00Z","author":"Jan Novák",
//    "address":"jan@x.cz","subject":"Re: Dotaz","message_id":"a@x.cz"}
//
// thread is the number of the message's thread in the thread order (from 1), depth its depth
// there (0 for a thread's first message), whatever order the listing has; date the date field
// read as UTC, null when it cannot be read; author and address the parts of the author field
// (mail/AuthorName.h), address null when it names none; message_id null for a message without
// one (the text kinds). Texts are UTF-8, those of code page 1250 files converted.
#pragma once

#include <string>

#include "CliSupport.h"
#include "core/store/MessageStore.h"

namespace tolvaro::cli {

enum class OutputFormat { Text, Json };

// The --format option's value: "text" (the default) or "json"; throws UsageError otherwise.
OutputFormat OutputFormatOf(const Arguments& args);

class MessageJson {
  public:
    // Threads the messages when they are not at hand (their keys must be there). Throws
    // EngineError.
    explicit MessageJson(store::MessageStore& store);
    std::string Line(const store::MessageRecord& row);

  private:
    store::MessageStore& store_;
    const conversation::ThreadOrder& threads_;
    store::Statement messageId_;
    bool hasLinks_ = false;
};

}  // namespace tolvaro::cli
