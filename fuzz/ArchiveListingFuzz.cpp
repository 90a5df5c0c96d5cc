// A page a server returns for a list's address, read as the fetch reads it: its kind and months,
// and every month's address resolved against the page's. The first byte picks the page's address.
#include "FuzzSupport.h"
#include "core/fetch/ArchiveListing.h"
#include "core/util/UserError.h"

using namespace tolvaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::OptionInput input = fuzz::SplitOptions(data, size);
    static const char* const kBases[] = {"http://h/pipermail/konf/", "https://h/list/k@h/",
                                         "http://h:8080", "http://h/a/b?q=1#x"};
    const std::string base = kBases[input.options % 4];
    const std::string page(input.data);
    try {
        const fetch::ArchiveListing listing =
            fetch::ReadArchiveListing(base, page, std::nullopt, {2026, 3});
        for (const fetch::ArchiveMonth& month : listing.months) {
            fuzz::Require(!month.url.empty());
            fuzz::Require(!month.month.empty());
        }
    } catch (const UserError&) {
    }
    fetch::ResolveLink(base, page.substr(0, 512));
    fetch::ParseYearMonth(page.substr(0, 16));
    return 0;
}
