// The import of an mbox file: an option byte, then the file. With kOptionGzip the file is
// written compressed, so that the mutations of the text also run through the gzip stream;
// seeds that are gzip files themselves reach damaged compressed data.
#include <zlib.h>

#include "FuzzSupport.h"

using namespace tolvaro;

namespace {

void WriteGzipFile(const std::string& path, std::string_view bytes) {
    gzFile file = gzopen(path.c_str(), "wb");
    fuzz::Require(file != nullptr);
    if (!bytes.empty()) gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::OptionInput input = fuzz::SplitOptions(data, size);
    fuzz::TempDir dir;
    if (input.Has(fuzz::kOptionGzip))
        WriteGzipFile(dir / "input", input.data);
    else
        fuzz::WriteFile(dir / "input", input.data);
    fuzz::ImportInto(dir, import::InputKind::Mbox, input);
    return 0;
}
