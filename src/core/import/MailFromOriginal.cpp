#include "core/import/MailFromOriginal.h"

#include <algorithm>
#include <vector>

#include "core/import/ImportSession.h"
#include "core/mail/Attachments.h"
#include "core/mail/MailParser.h"

namespace tolvaro::import {

MailFromOriginal StoredFormOfMail(std::string_view original, TextEncoding encoding) {
    mail::ParsedMail mail = mail::ParseMail(original, encoding);
    KeepMailFileFields(mail.fields);
    std::vector<std::string> placeholders;
    placeholders.reserve(mail.attachments.size());
    for (const mail::MailAttachment& attachment : mail.attachments)
        placeholders.push_back(mail::AttachmentPlaceholder(
            mail::AttachmentFileName(attachment.name, encoding), encoding));
    // The last attachment's placeholder on top, as the import writes them.
    std::reverse(placeholders.begin(), placeholders.end());
    return {std::move(mail.fields), std::move(mail.links),
            MailText(placeholders) + MailText(mail.text)};
}

store::RemadeMessage RemadeInUnicode(std::string_view original) {
    MailFromOriginal mail = StoredFormOfMail(original, TextEncoding::Utf8);
    return {std::move(mail.fields.date), std::move(mail.fields.author),
            std::move(mail.fields.subject), std::move(mail.text)};
}

}  // namespace tolvaro::import
