// The one error kind of the core's operations: a failure the user is told about. Its text is
// the program's own Czech message in code page 1250, ready to show as it stands.
#pragma once

#include <stdexcept>
#include <string>

namespace tolvaro {

class UserError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace tolvaro
