// One page of a web archive read as the import reads it: the head, then the body up to its end.
#include "FuzzSupport.h"
#include "core/import/readers/MailboxReader.h"
#include "core/import/readers/WebArchive.h"

using namespace tolvaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TempDir dir;
    const std::string path = dir / "dlfaaaaa.htm";
    fuzz::WriteFile(path, fuzz::AsText(data, size));
    import::MailboxReader page;
    fuzz::Require(page.Open(path));
    import::MessageFields fields;
    if (import::ReadPageHeader(page, fields)) return 0;
    std::string line;
    while (!page.AtEnd()) {
        page.ReadLine(line);
        import::TitleOf(line);
        import::MetaValueOf(line, "\"AUTHOR\"");
        if (import::IsPageBodyEnd(line)) break;
    }
    return 0;
}
