// The import of a web archive: an option byte, then pages separated by "--fuzz-file--" lines.
// The first pages are the first day's, the last page stands alone on the last day of the year
// after a gap of missing pages, so that the walk crosses the whole tree.
#include "FuzzSupport.h"
#include "core/import/readers/WebArchive.h"

using namespace tolvaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::OptionInput input = fuzz::SplitOptions(data, size);
    fuzz::TempDir dir;
    const std::vector<std::string_view> pages = fuzz::SplitFiles(input.data);
    for (size_t i = 0; i < pages.size(); ++i) {
        const bool last = i > 0 && i + 1 == pages.size();
        const std::string day = last ? "input/DEC/31/" : "input/JAN/01/";
        fuzz::WriteFile(dir / (day + import::ArchivePageName(last ? 3 : static_cast<int64_t>(i))),
                        pages[i]);
    }
    fuzz::ImportInto(dir, import::InputKind::WebArchive, input);
    return 0;
}
