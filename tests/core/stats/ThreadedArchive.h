// Six messages that name their parents, shared by the counting's tests and the overview window's:
// a question with an answer and an answer under another subject; two answers to a message the
// archive lacks, under the same subject, a second thread of it; a lone message. Subjects are
// stored without their "Re:", as the import stores them, in the database's encoding.
#pragma once

#include "core/store/MessageStore.h"
#include "core/util/TextEncoding.h"

namespace tolvaro::stats::testing {

inline void WriteThreadedArchive(store::MessageStore& store) {
    store::MessageWriter writer(store);
    const struct {
        const char* subject;  // UTF-8
        const char* date;
        store::MessageLinks links;
    } rows[] = {
        {"Dotaz na tiskárnu", "Mon, 6 Jan 2003 10:00:00 +0100", {"a@x", "", ""}},
        {"Dotaz na tiskárnu", "Mon, 6 Jan 2003 11:00:00 +0100", {"b@x", "a@x", "a@x"}},
        {"Jiná otázka", "Mon, 6 Jan 2003 12:00:00 +0100", {"c@x", "b@x", "a@x b@x"}},
        {"Dotaz na tiskárnu", "Tue, 7 Jan 2003 10:00:00 +0100", {"d@x", "pryc@x", ""}},
        {"Dotaz na tiskárnu", "Tue, 7 Jan 2003 11:00:00 +0100", {"e@x", "pryc@x", ""}},
        {"Kočka", "Wed, 8 Jan 2003 10:00:00 +0100", {"f@x", "", ""}},
    };
    for (const auto& row : rows)
        writer.Insert(text::FromUtf8(row.subject, store.Texts()), "Eva", row.date, "text\r\n",
                      row.links);
    writer.Commit();
}

}  // namespace tolvaro::stats::testing
