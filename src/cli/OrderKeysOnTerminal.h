// The keys of the date, author and thread orders, computed for a database made before them the
// first time a command needs them, with their progress on the terminal and Ctrl-C as Stop; what
// was computed before a stop is kept, and the next command computes only the rest.
#pragma once

#include "core/store/MessageStore.h"

namespace tolvaro::cli {

// True when every message has its keys; false when Ctrl-C stopped the computation. Throws
// UserError (OrderKeysFailed) when the engine fails.
bool PrepareOrderKeysOnTerminal(store::MessageStore& store);

}  // namespace tolvaro::cli
