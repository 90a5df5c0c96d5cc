#include "core/import/ImportRun.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/import/ImportSession.h"
#include "core/import/readers/InputReaders.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::import {

bool IsSpecialFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) return false;
    using std::filesystem::file_type;
    return status.type() == file_type::character || status.type() == file_type::block ||
           status.type() == file_type::fifo || status.type() == file_type::socket;
}

// The input is checked against its kind before anything of it is read; whatever ends the
// reading, the messages stored before are committed.
ImportResult RunImport(const ImportRequest& request, const settings::ImportRules& rules,
                       store::MessageWriter& writer, const ImportCallbacks& callbacks) {
    const InputReader& reader = ReaderOf(request.kind);
    ImportResult result;
    result.inputName =
        reader.ReadsDirectory() ? WithTrailingSlash(request.inputName) : request.inputName;
    ImportSession session(request, rules, writer, callbacks);
    try {
        // A device or a FIFO (/dev/zero, a pipe) would be read without end, or wait for ever.
        if (IsSpecialFile(request.inputName))
            session.Fail({FailureCode::InputNotAFile, request.inputName});
        if (auto mismatch = reader.Mismatch(request.inputName, rules))
            session.Fail(std::move(*mismatch));
        reader.Read(session, result.inputName);
    } catch (RunEnd& end) {
        result.exit = end.exit;
        result.failure = std::move(end.failure);
    }
    session.Finish(result);
    return result;
}

int32_t ProgressPercent(int64_t bytesRead, int64_t fileSize) {
    if (fileSize <= 0) return 0;
    // Whole hundreds of bytes, as the bar always measured; a file under 100 bytes has none, so
    // it is measured by bytes.
    const int64_t percent =
        fileSize < 100 ? bytesRead * 100 / fileSize : bytesRead / 100 * 100 / (fileSize / 100);
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(percent, 0), 100));
}

}  // namespace tolvaro::import
