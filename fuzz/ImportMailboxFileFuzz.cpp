// The import of a mailbox text file: an option byte, then the file.
#include "FuzzSupport.h"

using namespace tolvaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::OptionInput input = fuzz::SplitOptions(data, size);
    fuzz::TempDir dir;
    fuzz::WriteFile(dir / "input", input.data);
    fuzz::ImportInto(dir, import::InputKind::MailboxFile, input);
    return 0;
}
