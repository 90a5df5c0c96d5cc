/*
 * Turns a failure held as data into plain text. FailureCodeName maps the code to its identifier,
 * Describe builds on that name and adds whichever facts are filled in, and the stream operator
 * prints what Describe returns. Nothing here keeps state or changes the failure, so the functions
 * can be called in any order.
 */
#include "core/util/Failure.h"

#include <ostream>

namespace tolvaro {
// Returns a string literal, so the pointer stays valid for the whole run and the caller must not
// free it.
const char* FailureCodeName(FailureCode code) {
    // Without a default case, a compiler that checks switches over enums can report a code added
    // to the enum but not named here.
    switch (code) {
        case FailureCode::DatabaseMissing:
            return "DatabaseMissing";
        case FailureCode::DatabaseUnreadable:
            return "DatabaseUnreadable";
        case FailureCode::DatabaseForeign:
            return "DatabaseForeign";
        case FailureCode::DatabaseNewer:
            return "DatabaseNewer";
        case FailureCode::DatabaseDamaged:
            return "DatabaseDamaged";
        case FailureCode::DatabaseEngineFailure:
            return "DatabaseEngineFailure";
        case FailureCode::DatabaseNotCreated:
            return "DatabaseNotCreated";
        case FailureCode::FolderMissing:
            return "FolderMissing";
        case FailureCode::IndexNotCreated:
            return "IndexNotCreated";
        case FailureCode::SettingsNotSaved:
            return "SettingsNotSaved";
        case FailureCode::InputNotOpened:
            return "InputNotOpened";
        case FailureCode::InputDirMissing:
            return "InputDirMissing";
        case FailureCode::UnexpectedEnd:
            return "UnexpectedEnd";
        case FailureCode::PageEndedEarly:
            return "PageEndedEarly";
        case FailureCode::StoreFailed:
            return "StoreFailed";
        case FailureCode::NotMbox:
            return "NotMbox";
        case FailureCode::OtherWebArchive:
            return "OtherWebArchive";
        case FailureCode::NoArchivePage:
            return "NoArchivePage";
        case FailureCode::NotMaildir:
            return "NotMaildir";
        case FailureCode::MailboxFileIsMbox:
            return "MailboxFileIsMbox";
        case FailureCode::MailboxFileIsGzip:
            return "MailboxFileIsGzip";
        case FailureCode::MailboxFileNotText:
            return "MailboxFileNotText";
        case FailureCode::InputNotAFile:
            return "InputNotAFile";
        case FailureCode::InputTooCompressed:
            return "InputTooCompressed";
        case FailureCode::MessageTooLarge:
            return "MessageTooLarge";
        case FailureCode::LineShortened:
            return "LineShortened";
        case FailureCode::AttachmentNotSaved:
            return "AttachmentNotSaved";
        case FailureCode::ExportNotCreated:
            return "ExportNotCreated";
        case FailureCode::ExportNotWritten:
            return "ExportNotWritten";
        case FailureCode::OrderKeysFailed:
            return "OrderKeysFailed";
        case FailureCode::FetchAddressInvalid:
            return "FetchAddressInvalid";
        case FailureCode::FetchHostNotFound:
            return "FetchHostNotFound";
        case FailureCode::FetchConnectionRefused:
            return "FetchConnectionRefused";
        case FailureCode::FetchTimedOut:
            return "FetchTimedOut";
        case FailureCode::FetchTlsFailed:
            return "FetchTlsFailed";
        case FailureCode::FetchNotFound:
            return "FetchNotFound";
        case FailureCode::FetchServerError:
            return "FetchServerError";
        case FailureCode::FetchRefused:
            return "FetchRefused";
        case FailureCode::FetchCutShort:
            return "FetchCutShort";
        case FailureCode::FetchFailed:
            return "FetchFailed";
        case FailureCode::FetchBrowserCheck:
            return "FetchBrowserCheck";
        case FailureCode::FetchNoArchive:
            return "FetchNoArchive";
        case FailureCode::FetchNoLists:
            return "FetchNoLists";
        case FailureCode::FetchFormatTooOld:
            return "FetchFormatTooOld";
        case FailureCode::FetchNotSaved:
            return "FetchNotSaved";
        case FailureCode::NoMessagePages:
            return "NoMessagePages";
    }
    // Reached only by a value that matches no case, such as an integer cast to the enum. The
    // result is therefore never null, which Describe needs when it builds a string from it.
    return "UnknownFailure";
}

std::string Describe(const Failure& failure) {
    std::string text = FailureCodeName(failure.code);
    // The path goes in byte for byte, so the result is valid UTF-8 only if the path is.
    if (!failure.path.empty()) text.append(": ").append(failure.path);
    if (!failure.detail.empty()) text.append(": ").append(failure.detail);
    // UnexpectedEnd prints its count even when it is 0, since an input can end before its first
    // line. The second test relies on the enum's order: it covers FetchAddressInvalid and every
    // code declared after it, so moving codes across that point changes their text. There 0 means
    // that no status came, and nothing is added.
    if (failure.code == FailureCode::UnexpectedEnd)
        text.append(" (line ").append(std::to_string(failure.line)).append(")");
    else if (failure.code >= FailureCode::FetchAddressInvalid && failure.line != 0)
        text.append(" (status ").append(std::to_string(failure.line)).append(")");
    return text;
}

// The text is inserted as one string, so a field width set on the stream applies to the whole of
// it.
std::ostream& operator<<(std::ostream& out, const Failure& failure) {
    return out << Describe(failure);
}

}  // namespace tolvaro
