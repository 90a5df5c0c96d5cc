// The report an import leaves in the database journal: what was read, how many messages the
// table held before and after, and the comment typed for it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/import/ImportRun.h"
#include "core/store/MessageStore.h"
#include "core/store/Sqlite.h"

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

// The journal the report goes into, a line at a time (DatabaseSession::AppendJournalLine).
using JournalAppend = std::function<void(std::string_view label, std::string_view text)>;

// An import's account as the window and the command-line tool both keep it: the table's state
// taken before the run; after it, the closing line (texts::ImportSummary) and the report in
// the journal. The window shows the closing line when the run ends and writes the report once
// the comment is typed; the command-line tool does both at once.
class ImportAccount {
  public:
    // Takes the baseline. Throws EngineError.
    explicit ImportAccount(store::MessageStore& store);

    // Whether the closing line, of the run's own counts, is told: not after a failed run, whose
    // failure is told instead. The run's counts, as another program may store meanwhile.
    static bool TellsSummary(const ImportResult& result);

    // Appends the report to the journal. A store that failed to write may fail to read as well
    // (a directory that turned read-only keeps its journal): its failure is returned and the
    // journal left as it was; the run's own outcome must still be told.
    std::optional<store::EngineError> WriteReport(store::MessageStore& store,
                                                  const ImportResult& result,
                                                  std::string_view comment,
                                                  std::string_view timestamp,
                                                  const JournalAppend& append) const;

    const ImportBaseline& Baseline() const { return baseline_; }

  private:
    ImportBaseline baseline_;
};

}  // namespace tolvaro::import
