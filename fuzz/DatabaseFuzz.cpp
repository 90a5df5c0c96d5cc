// A damaged database file: it is refused with the program's message, or it opens and every
// read either works or fails with the engine's error. An import into it must not crash either.
#include "FuzzSupport.h"
#include "core/store/MessageStore.h"
#include "core/util/UserError.h"

using namespace tolvaro;

namespace {

void ReadEverything(store::MessageStore& store) {
    store.CountRecords();
    store.GetLastMessage();
    store.CheckIntegrity();
    for (const auto order : {store::SortOrder::ById, store::SortOrder::BySubject}) {
        const std::vector<int32_t> ids = store.ListIds(order);
        store.FetchHeaders(ids);
        for (int32_t id : ids) {
            store.Fetch(id);
            store.FetchSubject(id);
        }
    }
    store::MessageFieldReader reader(store);
    for (int32_t id = 0; id < 8; ++id) reader.Read(id);
}

void AddMessage(store::MessageStore& store) {
    store::MessageWriter writer(store);
    if (!writer.IsDuplicate("Dotaz", "Jan", "1.1.2003"))
        writer.Insert("Dotaz", "Jan", "1.1.2003", "text\r\n");
    writer.Commit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TempDir dir;
    const std::string path = dir / "konf.db";
    fuzz::WriteFile(path, fuzz::AsText(data, size));
    try {
        store::MessageStore store = store::MessageStore::Open(path);
        try {
            ReadEverything(store);
        } catch (const store::EngineError&) {
        }
        try {
            AddMessage(store);
        } catch (const store::EngineError&) {
        }
    } catch (const UserError&) {
    }
    return 0;
}
