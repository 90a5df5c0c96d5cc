// The import of a Maildir: an option byte, then message files separated by "--fuzz-file--"
// lines, placed by turns in cur/ and new/ under names whose delivery times run backwards, so
// that the order of delivery is not the order of the input.
#include "FuzzSupport.h"

using namespace tolvaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::OptionInput input = fuzz::SplitOptions(data, size);
    fuzz::TempDir dir;
    std::filesystem::create_directories(dir / "input/cur");
    std::filesystem::create_directories(dir / "input/new");
    const std::vector<std::string_view> files = fuzz::SplitFiles(input.data);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string time = std::to_string(1046686500 - i);
        const std::string name = i % 2 == 0 ? "input/cur/" + time + ".M1P1.fuzz:2,S"
                                            : "input/new/" + time + ".M1P1.fuzz";
        fuzz::WriteFile(dir / name, files[i]);
    }
    fuzz::ImportInto(dir, import::InputKind::Maildir, input);
    return 0;
}
