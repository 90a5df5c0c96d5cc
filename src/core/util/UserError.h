// The one exception of the core's operations that the user is told about. It carries the
// failure as data; the front ends word it (texts/MessageCatalogue.h). what() is a
// diagnostic in English, for logs.
#pragma once

#include <stdexcept>

#include "core/util/Failure.h"

namespace tolvaro {

class UserError : public std::runtime_error {
  public:
    explicit UserError(Failure failure);

    const Failure& Details() const { return failure_; }

  private:
    Failure failure_;
};

}  // namespace tolvaro
