/*
 * Builds one JSON line per message from its stored row, its place in the thread order and, where
 * the database has it, the message_links table. The constructor fetches the thread order and
 * prepares the link query once. Line reuses both for each row, so one MessageJson serves a whole
 * listing.
 */
#include "MessageJson.h"

#include <cstdio>

#include "core/conversation/CivilDate.h"
#include "core/conversation/MessageDate.h"
#include "core/mail/AuthorName.h"
#include "core/util/Cp1250.h"
#include "core/util/JsonText.h"
#include "core/util/TextEncoding.h"

namespace tolvaro::cli {
namespace {

// Division truncates toward zero, so a negative remainder is moved to the day before: -1 second
// starts as day 0, rest -1, and becomes day -1, rest 86399, which prints as 23:59:59.
std::string IsoUtc(int64_t seconds) {
    constexpr int64_t kDay = 86400;
    int64_t days = seconds / kDay;
    int64_t rest = seconds % kDay;
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    const conversation::CivilDate date = conversation::CivilFromDays(days);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return text;
}

// An empty text stands for a missing value here, so it becomes a bare null and not an empty JSON
// string.
std::string JsonOrNull(const std::string& utf8) {
    return utf8.empty() ? "null" : JsonString(utf8);
}

}  // namespace

// A missing option means text, but an empty value matches neither name and throws.
OutputFormat OutputFormatOf(const Arguments& args) {
    const auto value = args.Value("format");
    if (!value || *value == "text") return OutputFormat::Text;
    if (*value == "json") return OutputFormat::Json;
    throw UsageError(Czech("Neznámý formát výstupu (text nebo json): ") + cp1250::FromUtf8(*value));
}

MessageJson::MessageJson(store::MessageStore& store)
    : store_(store), threads_(store.Threads()), hasLinks_(store.HasMessageLinks()) {
    // The query is prepared only when the table exists. Line tests the same flag before it touches
    // the statement, which otherwise stays default-constructed.
    if (hasLinks_)
        messageId_ =
            store::Statement(store.Db(), "SELECT MESSAGE_ID FROM message_links WHERE ID = ?");
}

std::string MessageJson::Line(const store::MessageRecord& row) {
    const TextEncoding texts = store_.Texts();
    const auto utf8 = [texts](const std::string& stored) { return text::ToUtf8(stored, texts); };
    int64_t thread = 0;
    int64_t depth = 0;
    // A message that the thread order does not hold keeps thread 0 and depth 0. Real threads are
    // counted from 1, so index 2 prints as 3 and 0 stays free.
    if (const auto at = threads_.RowOf(row.id)) {
        thread = static_cast<int64_t>(threads_.ThreadOfRow(*at)) + 1;
        depth = threads_.Depths()[*at];
    }
    std::string messageId;
    if (hasLinks_) {
        // The statement is shared by all calls, so it is reset when this block ends, even by an
        // exception, before the next bind.
        store::ResetOnExit reset(messageId_);
        messageId_.BindInt(1, row.id);
        if (messageId_.Step()) messageId = messageId_.ColumnBytes(0);
    }
    const mail::AuthorName author = mail::AuthorNameOf(utf8(row.author));
    const auto time = conversation::ParseMessageDate(row.date, texts);
    std::string line = "{\"id\":" + std::to_string(row.id);
    line += ",\"thread\":" + std::to_string(thread);
    line += ",\"depth\":" + std::to_string(depth);
    line += ",\"date\":" + (time ? JsonString(IsoUtc(*time)) : std::string("null"));
    line += ",\"author\":" + JsonString(author.name);
    line += ",\"address\":" + JsonOrNull(author.address);
    line += ",\"subject\":" + JsonString(utf8(row.subject));
    line += ",\"message_id\":" + JsonOrNull(messageId);
    line += '}';
    return line;
}

}  // namespace tolvaro::cli
