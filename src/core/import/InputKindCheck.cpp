#include "core/import/InputKindCheck.h"

#include "core/import/InputReaders.h"

namespace tolvaro::import {

std::optional<Failure> InputKindMismatch(InputKind kind, const std::string& inputName) {
    return ReaderOf(kind).Mismatch(inputName);
}

}  // namespace tolvaro::import
