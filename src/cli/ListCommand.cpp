#include <algorithm>
#include <string>

#include "CliSupport.h"
#include "Commands.h"
#include "core/search/FoundSet.h"
#include "core/search/SelectionFile.h"
#include "core/util/UserError.h"

namespace tolvaro::cli {
namespace {

// One field of a listing line: tabs and line breaks inside it would break the columns.
std::string Field(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return text;
}

}  // namespace

int RunList(const std::vector<std::string>& raw) {
    const auto args = ParseArguments(raw, {"by-subject"}, {"sel"});
    if (!args || args->positional.size() != 1) {
        PrintUsage(true);
        return kUsage;
    }
    const auto order =
        args->Has("by-subject") ? store::SortOrder::BySubject : store::SortOrder::ById;
    auto session = NewSession();
    session->Open(args->positional[0], order);

    if (const auto selection = args->Value("sel")) {
        std::vector<int32_t> ids;
        if (!search::ReadSelectionFile(*selection, ids))
            throw UserError(Czech("Nepodařilo se načíst výběr"));
        // A selection saved by hand or by another program need not be ascending; sorted, every
        // listed message shows.
        std::sort(ids.begin(), ids.end());
        session->Cursor().SetFilter(search::FoundIdFilter(std::move(ids)));
    }

    store::TableCursor& cursor = session->Cursor();
    for (cursor.First(); !cursor.Eof(); cursor.Next()) {
        const store::MessageRecord row = cursor.RowAt(cursor.RecNo());
        PrintLine(std::to_string(row.id) + '\t' + Field(row.datum) + '\t' + Field(row.autor) +
                  '\t' + Field(row.subject));
    }
    return kOk;
}

}  // namespace tolvaro::cli
