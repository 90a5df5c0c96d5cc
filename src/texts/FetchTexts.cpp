/*
 * Words the progress, the closing counts and the stopping of a web fetch in Czech: stateless
 * functions that turn UTF-8 literals and the fetch's values into code page 1250 and leave sizes to
 * the catalogue's Megabytes.
 */
#include "texts/FetchTexts.h"

#include "core/util/Cp1250.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::texts {
namespace {

std::string Czech(std::string_view utf8) {
    return cp1250::FromUtf8(utf8);
}

}  // namespace

std::string FetchProgressText(const fetch::FetchProgress& progress) {
    std::string text;
    // The prefix is built before the month is looked at, so with two lists it also stands before
    // the wait for the months: "konference 1 ze 2: načítám seznam měsíců".
    if (progress.lists > 1)
        text = Czech("konference ") + std::to_string(progress.list) + Czech(" ze ") +
               std::to_string(progress.lists) + ": ";
    // Month 0 means that no month has begun, so its number, name and counts are left out.
    if (progress.month == 0) return text + Czech("načítám seznam měsíců");
    return text + Czech("měsíc ") + std::to_string(progress.month) + Czech(" ze ") +
           std::to_string(progress.months) + " (" + Czech(progress.monthName) +
           Czech("), přijato ") + Megabytes(progress.bytes) + Czech(", zpráv ") +
           std::to_string(progress.messagesRead);
}

std::string FetchSummary(const fetch::FetchResult& result) {
    return Czech("Staženo měsíců: ") + std::to_string(result.monthsImported) +
           Czech(", beze změny: ") + std::to_string(result.monthsUnchanged) + Czech(", přijato ") +
           Megabytes(result.final.bytes) + Czech(", zpráv: ") +
           std::to_string(result.final.messagesRead) + Czech(", uloženo nových: ") +
           std::to_string(result.final.messagesStored);
}

std::string FetchStoppedText() {
    return Czech(
        "Stahování bylo zastaveno. Stažené měsíce zůstávají uloženy, příští stahování "
        "pokračuje zbývajícími.");
}

}  // namespace tolvaro::texts
