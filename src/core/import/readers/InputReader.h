// One kind of input behind one interface: what it is called, how it is recognised and checked,
// and how it is read message by message into an import run. A new kind is a reader of its own
// (a file beside MboxInput.cpp and the others) and one line in InputReaders.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/import/InputKind.h"
#include "core/settings/ImportRules.h"
#include "core/util/Failure.h"

namespace tolvaro::import {

class ImportSession;

class InputReader {
  public:
    virtual ~InputReader() = default;

    virtual InputKind Kind() const = 0;
    // A stable English name: the command line's option (--web, --mbox, --maildir) and the key
    // under which a front end keeps the kind's caption.
    virtual std::string_view Id() const = 0;
    // Whether the input is a directory (its name then gains a trailing "/") or one file.
    virtual bool ReadsDirectory() const = 0;
    // Whether the progress shows a share of the input read; otherwise a position in it.
    virtual bool MeasuresShare() const { return true; }

    // Whether a path that arrives without a chosen kind holds input of this kind.
    virtual bool Recognizes(const std::string& path) const = 0;
    // Nothing when the input fits the kind or cannot be looked at (the run tells a missing
    // input itself); otherwise the failure with the input's path (InputKindCheck.h). The rules
    // are those the input would be read by.
    virtual std::optional<Failure> Mismatch(const std::string& inputName,
                                            const settings::ImportRules& rules) const = 0;
    // Reads the whole input into the run, message by message; the input's name as the run
    // uses it (a directory's ending with "/"). Ends the run by the session's Fail on failure.
    virtual void Read(ImportSession& session, const std::string& inputName) const = 0;
};

}  // namespace tolvaro::import
