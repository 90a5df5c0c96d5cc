#include <algorithm>
#include <string>

#include "CliSupport.h"
#include "Commands.h"
#include "InterruptAsStop.h"
#include "MessageJson.h"
#include "OrderKeysOnTerminal.h"
#include "SearchOptions.h"
#include "core/search/FoundSet.h"
#include "core/search/SelectionFile.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::cli {
namespace {

// Answers stand two blanks deeper than what they answer; a thread tens of thousands deep stops
// growing to the right at this many levels, so its lines stay readable.
constexpr int32_t kDeepestIndent = 30;

std::string Indent(int32_t depth) {
    return std::string(static_cast<size_t>(2 * std::min(depth, kDeepestIndent)), ' ');
}

// The flags of the orders; at most one may be given.
struct OrderFlag {
    const char* name;
    store::SortOrder order;
};
constexpr OrderFlag kOrderFlags[] = {
    {"by-subject", store::SortOrder::BySubject},
    {"by-date", store::SortOrder::ByDate},
    {"by-author", store::SortOrder::ByAuthor},
    {"threads", store::SortOrder::ByThreads},
};

}  // namespace

int RunList(const std::vector<std::string>& raw) {
    const auto args =
        ParseArguments(raw, {"by-subject", "by-date", "by-author", "threads"}, {"sel", "format"});
    if (!args || args->positional.size() != 1) {
        PrintUsage(true);
        return kUsage;
    }
    auto order = store::SortOrder::ById;
    int orders = 0;
    for (const OrderFlag& flag : kOrderFlags) {
        if (!args->Has(flag.name)) continue;
        order = flag.order;
        ++orders;
    }
    if (orders > 1) {
        PrintUsage(true);
        return kUsage;
    }
    const OutputFormat format = OutputFormatOf(*args);
    auto session = NewSession();
    const auto selection = args->Value("sel");
    session->OpenUnlisted(args->positional[0]);
    // JSON names every message's thread, whatever the order.
    if (store::NeedsOrderKeys(order) || format == OutputFormat::Json) {
        // A database made before, or filled by an older version, gets its keys here once.
        if (!PrepareOrderKeysOnTerminal(session->Store())) return kInterrupted;
    }
    if (selection && order == store::SortOrder::ById) {
        // The selected messages in ID order are the selection's IDs the file holds: no other
        // message needs to be listed.
        session->Cursor().Open(session->Store(), order,
                               session->Store().PresentIds(SelectionIds(*selection)));
    } else {
        session->ListMessages(order);
        if (selection) {
            // A selection saved by hand or by another program need not be ascending; sorted,
            // every listed message shows.
            session->Cursor().SetFilter(search::FoundIdFilter(SelectionIds(*selection)));
        }
    }

    store::MessageCursor& cursor = session->Cursor();
    if (format == OutputFormat::Json) {
        MessageJson json(session->Store());
        for (cursor.First(); !cursor.AtEnd(); cursor.Next()) {
            PrintUtf8Line(json.Line(cursor.RowAt(cursor.Position())));
        }
        return kOk;
    }
    const TextEncoding texts = session->Store().Texts();
    for (cursor.First(); !cursor.AtEnd(); cursor.Next()) {
        const store::MessageRecord row = cursor.RowAt(cursor.Position());
        PrintStoredLine(std::to_string(row.id) + '\t' + OneLineField(row.date) + '\t' +
                            OneLineField(row.author) + '\t' +
                            Indent(cursor.DepthAt(cursor.Position())) + OneLineField(row.subject),
                        texts);
    }
    return kOk;
}

}  // namespace tolvaro::cli
