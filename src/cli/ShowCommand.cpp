#include <iostream>
#include <string>

#include "CliSupport.h"
#include "Commands.h"
#include "core/util/Cp1250.h"

namespace tolvaro::cli {

int RunShow(const std::vector<std::string>& raw) {
    const auto args = ParseArguments(raw, {"source"}, {});
    if (!args || args->positional.size() != 2) {
        PrintUsage(true);
        return kUsage;
    }
    const std::string& idText = args->positional[1];
    const int32_t id = MessageIdArgument(idText);

    auto session = NewSession();
    session->OpenUnlisted(args->positional[0]);
    const auto missing = [&] {
        return CommandError(Czech("Zpráva číslo ") + idText + Czech(" v databázi není."));
    };

    // The original as the input held it, byte for byte, for mail programs and scripts.
    if (args->Has("source")) {
        if (!session->Store().FetchSubject(id)) throw missing();
        std::cout << OriginalOfMessage(*session, id);
        return kOk;
    }
    const store::MessageRecord message = session->Store().Fetch(id);
    if (message.id != id) throw missing();

    // Stored lines end in CR LF; a terminal wants LF.
    std::string text = text::ToUtf8(message.mail, session->Store().Texts());
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    std::cout << out;
    return kOk;
}

}  // namespace tolvaro::cli
