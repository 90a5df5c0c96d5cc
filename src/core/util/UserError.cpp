/*
 * Builds what() before moving the failure, since bases are initialised before members.
 */
#include "core/util/UserError.h"

#include <utility>

namespace tolvaro {
UserError::UserError(Failure failure)
    : std::runtime_error(Describe(failure)), failure_(std::move(failure)) {}

}  // namespace tolvaro
