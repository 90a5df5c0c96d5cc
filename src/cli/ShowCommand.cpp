/*
 * Prints the stored text of one message, chosen by its number, on standard output as UTF-8. The
 * number is checked before the database is opened, and both a bad number and an absent message end
 * in a CommandError.
 */
#include <charconv>
#include <iostream>
#include <string>

#include "CliSupport.h"
#include "Commands.h"
#include "core/util/Cp1250.h"

namespace tolvaro::cli {

int RunShow(const std::vector<std::string>& raw) {
    const auto args = ParseArguments(raw, {}, {});
    if (!args || args->positional.size() != 2) {
        PrintUsage(true);
        return kUsage;
    }
    const std::string& idText = args->positional[1];
    int32_t id = 0;
    // The whole text must be the number: "12x" stops before the x, "+5" does not start, and a
    // number too large for 32 bits sets the error.
    const auto [end, error] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    if (error != std::errc() || end != idText.data() + idText.size() || id < 1)
        throw CommandError(Czech("Číslo zprávy musí být kladné celé číslo: ") +
                           cp1250::FromUtf8(idText));

    auto session = NewSession();
    session->Open(args->positional[0], store::SortOrder::ById);
    store::TableCursor& cursor = session->Cursor();
    // FindNearest alone does not prove a match, so the ID under the cursor is compared too.
    if (!cursor.FindNearest(id) || cursor.CurrentId() != id)
        throw CommandError(Czech("Zpráva číslo ") + idText + Czech(" v databázi není."));

    // Stored lines end in CR LF; a terminal wants LF.
    std::string text = cp1250::ToUtf8(cursor.Current().mail);
    std::string out;
    out.reserve(text.size());
    // A CR without an LF after it is kept: CR CR LF becomes CR LF.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    std::cout << out;
    return kOk;
}

}  // namespace tolvaro::cli
