// What every command of tolvaro-cli shares: its arguments, the terminal's text and the way a
// failure ends a command. Arguments and output are UTF-8; the core speaks code page 1250.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <vector>
#include "core/util/TextEncoding.h"

#include "core/session/DatabaseSession.h"

namespace tolvaro::cli {

// Exit statuses.
constexpr int kOk = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 64;

// A command's arguments after its name: options with or without a value, and the rest.
struct Arguments {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;  // name without "--", value

    bool Has(const std::string& name) const;
    std::optional<std::string> Value(const std::string& name) const;
};

// Splits raw arguments; valueOptions names the options that take the next argument as their
// value. "--" ends the options. Returns nothing (after printing why) for an unknown option.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& raw,
                                        const std::vector<std::string>& flagOptions,
                                        const std::vector<std::string>& valueOptions);

// Prints a code-page-1250 text to standard output or standard error, converted to UTF-8.
void PrintLine(const std::string& cp1250Text);
// A line of text already in UTF-8, and a line of a database's texts in the database's encoding
// (its digits, tabs and blanks are ASCII, the same in either).
void PrintUtf8Line(const std::string& utf8);
void PrintStoredLine(const std::string& text, TextEncoding encoding);
// A field of a line of output with every control byte (tabs, line breaks) as a blank, which
// would break the line or its columns.
std::string OneLineField(std::string text);
void PrintError(const std::string& cp1250Text);

// The program's Czech message for the user, written here in UTF-8 and turned into code page
// 1250 like every other text of the core.
std::string Czech(const char* utf8);

// A failure of the command-line tool's own (a wrong argument, a selection file that cannot be
// read), worded here; main prints it and ends with kFailure, as for the core's UserError.
class CommandError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A value of an option that cannot be what the option asks for (a count that is no number, a file
// that is no selection): main prints the message and ends with kUsage.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The number of a message given on the command line (a positive whole number); throws
// CommandError with the Czech message otherwise.
int32_t MessageIdArgument(const std::string& text);

// The original of the message (its bytes as the input held them); throws CommandError when the
// database has none of it or it is damaged.
std::string OriginalOfMessage(session::DatabaseSession& session, int32_t id);

// Prints the usage text to the given stream (stdout when asked for, stderr after a mistake).
void PrintUsage(bool toError);

// Opens the database for reading through the same session the window uses; failures that do
// not stop the command are printed to standard error.
std::unique_ptr<session::DatabaseSession> NewSession();

}  // namespace tolvaro::cli
