// A mail-file message (mbox, Maildir) as a database that keeps mail whole stores it, made from
// its original alone: what the import stores for it when no attachment directory is given. A
// database's stored form can thus be made again from the originals, by rules newer than those
// it was stored by, without the input it came from.
#pragma once

#include <string>
#include <string_view>

#include "core/import/FieldCleanup.h"
#include "core/store/FormatUpgrade.h"
#include "core/store/OrderKeys.h"
#include "core/util/TextEncoding.h"

namespace tolvaro::import {

struct MailFromOriginal {
    MessageFields fields;  // trimmed, "None" for an empty one, the subject as it was sent
    store::MessageLinks links;
    std::string text;  // the stored text: a placeholder for each attachment, then the text
};

// Never fails: what cannot be read as MIME is text (MailParser.h).
MailFromOriginal StoredFormOfMail(std::string_view original, TextEncoding encoding);

// The same in UTF-8, as the conversion of a database into the newest format takes it.
store::RemadeMessage RemadeInUnicode(std::string_view original);

}  // namespace tolvaro::import
