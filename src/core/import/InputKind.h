// The kinds of input an import reads. Each kind has its reader (InputReader.h), registered in
// InputReaders.cpp. The numbers are kept as they were, in the order the kinds are offered; no
// file stores them.
#pragma once

namespace tolvaro::import {

enum class InputKind {
    MailboxFile = 0,   // one text file of messages written by a mail client
    WebArchive = 1,    // the root directory of a web archive's tree of pages
    Mbox = 2,          // a standard Unix mailbox file, also compressed with gzip (Mbox.h)
    Maildir = 3,       // a Maildir folder (Maildir.h)
    MessagePages = 4,  // a folder of hypermail's or MHonArc's message pages (MessagePage.h)
};

}  // namespace tolvaro::import
