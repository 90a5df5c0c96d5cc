// The report an import leaves in the database journal: what was read, how many messages the
// table held before and after, and the comment typed for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/import/ImportRun.h"
#include "core/store/MessageStore.h"

namespace tolvaro::import {

// Taken when the run starts, for the report.
struct ImportBaseline {
    int32_t rowsBefore = 0;
    store::LastMessage lastBefore;
};

// Throws EngineError.
ImportBaseline TakeBaseline(store::MessageStore& store);

// One journal line as AppendJournalLine takes it: "-" a separator, "" the text alone.
struct JournalEntry {
    std::string label, text;
    bool operator==(const JournalEntry&) const = default;
};

// The report's lines in order: a separator, the timestamp, a separator, then "Soubor",
// "Prispevku pred", "Prispevku po", "Pridano prispevku", "Zpracovanych radku", "Posledni
// prispevek pred", "Posledni prispevek po" (each "ID: n (subject [author])"), "Komentar" and an
// empty line. The row count and the last message after the run are taken now; the input name
// is converted to code page 1250; timestamp is JournalTimestampNow() but for tests. Throws
// EngineError.
std::vector<JournalEntry> ImportReport(store::MessageStore& store, const ImportBaseline& before,
                                       const ImportResult& result, std::string_view comment,
                                       std::string_view timestamp);

}  // namespace tolvaro::import
