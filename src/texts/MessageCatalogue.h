// The program's Czech words for what the core reports as data: its failures, the outcome of a
// search and the closing line of an import. The window and the command-line tool both word
// them here, so the two tell the user the same thing. Every text is in code page 1250, as the
// front ends take it; a path is converted from the file system's spelling.
#pragma once

#include <cstdint>
#include <string>

#include "core/import/ImportRun.h"
#include "core/search/SearchRun.h"
#include "core/store/FormatUpgrade.h"
#include "core/store/Sqlite.h"
#include "core/store/SubstringIndex.h"
#include "core/util/Failure.h"

namespace tolvaro::texts {

// The message of a failure, as a message box or standard error shows it.
std::string FailureText(const Failure& failure);

// What to tell the user when a search did not run (any status but Ran); empty for Ran.
std::string SearchProblemText(search::SearchStatus status);

// The status bar's line after a search that found something.
std::string FoundStatusText(int32_t found);

// The status bar's line while every message is listed.
std::string DatabaseTotalText(int32_t records);

// The box after a search that found nothing.
std::string NoResultText();

// Why the store failed, as the user reads it after the program's words: the program's Czech
// words for a fault it found itself (EngineFault), the engine's own message otherwise.
std::string EngineReasonText(const store::EngineError& failure);

// A store failure the program has no closer words for: "Chyba při práci s databází:" and the
// reason on a line of its own.
std::string EngineFailureText(const store::EngineError& failure);

// A message the window could not read from an open database (damaged past what opening it read,
// or taken away): the reason after the program's words.
std::string MessageNotReadText(const store::EngineError& failure);

// The date, author and thread orders' keys could not be computed: FailureCode::OrderKeysFailed
// with the reason.
std::string OrderKeysFailedText(const store::EngineError& failure);

// The database just opened is open in another window of the program as well: what each window
// adds to the side file is kept, and messages stored through one show in the other.
std::string OpenElsewhereText();

// A selection file (the found set's IDs) that could not be written or read.
std::string SelectionNotSavedText();
std::string SelectionNotLoadedText();

// The closing line of an import: "Zpracováno zpráv: 3572, uloženo nových: 3277, přeskočeno již
// uložených: 295". The journal's report keeps its own lines and says nothing of the skipped
// messages.
std::string ImportSummary(const import::ImportResult& result);

// No thread could be started for the import's run: the system's reason follows.
std::string ImportThreadNotStartedText(const std::string& systemMessage);
// The database could not be read before the import (its row count and last message): nothing
// is imported.
std::string ImportNotStartedText(const store::EngineError& failure);
// The database could not be read after the import for its report: the messages are stored, the
// journal lacks the entry.
std::string ImportReportFailedText(const store::EngineError& failure);

// The line that tells which kind an import took when none was chosen: "Druh vstupu: mbox
// (rozpoznáno podle obsahu)", or for the first kind, which an input has when no other kind
// recognises it, that no other was recognised.
std::string RecognisedKindText(import::InputKind kind, bool recognised);

// "12,3 MB": a size as the user reads it, with the Czech decimal comma.
std::string Megabytes(int64_t bytes);

// The substring index as the database information shows it: "není", or its size ("12,3 MB")
// and a word when it is of the old format or incomplete.
std::string SubstringIndexStateText(const store::SubstringIndexInfo& state);
// "Rejstřík pro rychlé hledání byl vytvořen: 12,3 MB."
std::string SubstringIndexBuiltText(int64_t bytes);
std::string SubstringIndexDroppedText();
std::string NoSubstringIndexText();
// The index could not be built or removed: the reason follows on a line of its own.
std::string SubstringIndexFailedText(const store::EngineError& failure);

// The outcome of converting a database into the newest format (store::UpgradeDatabase): for an
// upgrade how many messages went over, that the originals are missing where the old file had
// none and that the index is to be built again where it had one; otherwise why nothing was made.
// Lines are broken with "\r", as the message boxes break them.
std::string UpgradeResultText(const store::UpgradeResult& result, const std::string& newPath);
// The progress of the conversion: "Převod: 1000 z 3572 zpráv".
std::string UpgradeProgressText(const store::UpgradeProgress& progress);

}  // namespace tolvaro::texts
