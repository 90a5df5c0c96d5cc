// The registry of input kinds: every reader in the order the kinds are offered (the kind
// dialog's items, the command line's options), the first being the kind an input has when
// nothing else is chosen or recognised.
#pragma once

#include <string_view>
#include <vector>

#include "core/import/readers/InputReader.h"

namespace tolvaro::import {

const std::vector<const InputReader*>& InputReaders();

// The reader of a kind; the first reader for a number no reader has.
const InputReader& ReaderOf(InputKind kind);

// The reader with the id, or nothing.
const InputReader* ReaderWithId(std::string_view id);

}  // namespace tolvaro::import
