// One message's page of a web archive that hypermail or MHonArc wrote, read back into a mail
// message, so that the import reads it by the rules of mail (MailParser.h) with the page as its
// original.
//
//   hypermail  the fields in comments: <!-- sent="…" -->, name, email, subject, id, charset and
//              inreplyto; the body between <!-- body="start" --> and <!-- body="end" -->
//   MHonArc    <!--X-Subject: … -->, <!--X-From-R13: … --> (the author in MHonArc's ROT13),
//              <!--X-Date: … -->, <!--X-Message-Id: … -->, <!--X-Reference: … --> (one a
//              comment); the body between <!--X-Body-of-Message--> and
//              <!--X-Body-of-Message-End--> (a <pre> as a rule)
//
// The values are HTML with character references; the page is in its charset (hypermail's
// comment, else a <meta> charset, else UTF-8).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvaro::import {

enum class MessagePageKind { Hypermail, Mhonarc };

// Which archiver wrote the page as a message's page; nothing for an index page or any other.
std::optional<MessagePageKind> MessagePageKindOf(std::string_view page);

// The page as a message in UTF-8: From, Subject, Date, Message-ID, In-Reply-To, References,
// a plain-text body of the page's body; nothing when the page is no message's page.
std::optional<std::string> MessageOfPage(std::string_view page);

// MHonArc's ROT13 of addresses: letters and "@A-Z[" turned half way round, as it writes and
// reads them (the same function both ways).
std::string MhonarcRot13(std::string_view text);

}  // namespace tolvaro::import
