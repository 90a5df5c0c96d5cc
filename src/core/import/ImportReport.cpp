#include "core/import/ImportReport.h"

#include "core/util/Cp1250.h"

namespace tolvaro::import {
namespace {

std::string Described(const store::LastMessage& message) {
    std::string text = "ID: ";
    text.append(std::to_string(message.id)).append(" (").append(message.text).append(")");
    return text;
}

}  // namespace

ImportBaseline TakeBaseline(store::MessageStore& store) {
    return {store.CountRecords(), store.GetLastMessage()};
}

std::vector<JournalEntry> ImportReport(store::MessageStore& store, const ImportBaseline& before,
                                       const ImportResult& result, std::string_view comment,
                                       std::string_view timestamp) {
    const int32_t rowsAfter = store.CountRecords();
    return {
        {"-", ""},
        {"", std::string(timestamp)},
        {"-", ""},
        {"Soubor", cp1250::FromUtf8(result.inputName)},
        {"Prispevku pred", std::to_string(before.rowsBefore)},
        {"Prispevku po", std::to_string(rowsAfter)},
        {"Pridano prispevku", std::to_string(rowsAfter - before.rowsBefore)},
        {"Zpracovanych radku", std::to_string(result.final.lineCount)},
        {"Posledni prispevek pred", Described(before.lastBefore)},
        {"Posledni prispevek po", Described(store.GetLastMessage())},
        {"Komentar", std::string(comment)},
        {"", ""},
    };
}

std::string ImportSummary(const ImportResult& result, int64_t added) {
    return cp1250::FromUtf8("Zpracováno zpráv: ") + std::to_string(result.final.messageCount) +
           cp1250::FromUtf8(", uloženo nových: ") + std::to_string(added) +
           cp1250::FromUtf8(", přeskočeno již uložených: ") +
           std::to_string(result.final.skippedCount);
}

}  // namespace tolvaro::import
