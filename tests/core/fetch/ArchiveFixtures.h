// Tiny archives of one made-up list, written into a directory for the tests' web server: the
// same three months (2026-01 to 2026-03, two to four messages each) as Mailman 2 publishes
// them, as HyperKitty exports them, in mod_mbox's directory, in a plain directory of files and
// as a public-inbox's searches.
#pragma once

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaro::fetchtest {

inline const std::vector<std::string> kMonths = {"2026-01", "2026-02", "2026-03"};
// Shares its index with kMonths. The fourth name has no entry there, so the writers below never
// reach it, but MonthMbox can be called with index 3.
inline const char* const kMonthNames[] = {"January", "February", "March", "April"};

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the line feeds as given, and an existing file is replaced. The temporary
    // stream closes at the end of the statement, so the file is complete when the function
    // returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline void WriteGzip(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    gzFile file = gzopen(path.c_str(), "wb");
    gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
    // Closing writes out what zlib still holds; before that the file is not a complete gzip
    // stream.
    gzclose(file);
}

// The month's messages (index 0 for 2026-01) as an mbox file; `extra` more at its end, as a
// month still growing gets them.
inline std::string MonthMbox(size_t month, int extra = 0) {
    std::ostringstream mbox;
    // January gets 2 messages, February 3 and March 4. A message's text does not depend on the
    // count, so MonthMbox(0) is an exact beginning of MonthMbox(0, 1), as in a file that has only
    // grown.
    const int count = static_cast<int>(month) + 2 + extra;
    for (int i = 1; i <= count; ++i) {
        const int number = static_cast<int>(month) + 1;
        mbox << "From jana@example.org  Mon Jan  5 10:00:00 2026\n"
             << "From: Jana Nováková <jana@example.org>\n"
             << "Subject: Zpráva m" << number << "-" << i << " o měsíci 2026-0" << number << "\n"
             << "Date: " << 10 + i << " " << std::string_view(kMonthNames[month]).substr(0, 3)
             << " 2026 10:00:00 +0100\n"
             << "Message-ID: <m" << number << "-" << i << "@example.org>\n"
             << "Content-Type: text/plain; charset=utf-8\n"
             << "\n"
             << "Dobrý den, text zprávy m" << number << "-" << i << ".\n"
             << "\n";
    }
    return mbox.str();
}

// What each kind's tree holds, under root.
struct ArchiveTree {
    // Each writer uses a directory of its own below this one, so several kinds of archive can
    // stand side by side under one root.
    std::filesystem::path root;

    // Mailman 2: the first month as .txt, the others as .txt.gz.
    void WritePipermail(const std::string& dir = "pipermail/konf") const {
        std::string page = "<html><head><title>The Konf Archives</title></head><body><table>\n";
        // Counts down from 2 to 0 so that the page shows the newest month first. The decrement
        // sits in the condition because an unsigned index could never fall below zero to end the
        // loop.
        for (size_t m = kMonths.size(); m-- > 0;) {
            const std::string name = "2026-" + std::string(kMonthNames[m]);
            const std::string file = m == 0 ? name + ".txt" : name + ".txt.gz";
            // The thread page is only linked, not written. The link text is the same for the plain
            // file and the compressed ones, so only the address tells them apart.
            page += "<tr><td>" + name + ":</td><td><a href=\"" + name +
                    "/thread.html\">[ Thread ]</a></td><td><a href=\"" + file +
                    "\">[ Gzip'd Text 1 KB ]</a></td></tr>\n";
            if (m == 0)
                WriteBytes(root / dir / file, MonthMbox(m));
            else
                WriteGzip(root / dir / file, MonthMbox(m));
        }
        WriteBytes(root / dir / "index.html", page + "</table></body></html>\n");
    }

    void WriteHyperKitty() const {
        // There is no slash in front because joining an absolute path to root would discard root;
        // the links on the page add the slash themselves.
        const std::string list = "hyperkitty/list/konf@example.org/";
        std::string page =
            "<html><head><link rel=\"stylesheet\" href=\"/static/hyperkitty/css/hyperkitty.css\">"
            "</head><body><ul>\n";
        for (size_t m = 0; m < kMonths.size(); ++m) {
            page += "<li><a href=\"/" + list + "2026/" + std::to_string(m + 1) + "/\">" +
                    kMonthNames[m] + "</a></li>\n";
            WriteGzip(root / list / "export" / ("konf@example.org-" + kMonths[m] + ".mbox.gz"),
                      MonthMbox(m));
        }
        WriteBytes(root / list / "index.html", page + "</ul></body></html>\n");
    }

    void WriteModMbox() const {
        std::string page = "<html><body><h1>konf mod_mbox archives</h1><table>\n";
        for (size_t m = 0; m < kMonths.size(); ++m) {
            // Cutting the first five characters from "2026-01" leaves "01", so the file is
            // 202601.mbox. The links go to thread and date below that name, which cannot exist on
            // disk because the name itself is a file.
            const std::string file = "2026" + kMonths[m].substr(5) + ".mbox";
            page += "<tr><td>" + std::string(kMonthNames[m]) + " 2026</td><td><a href=\"" + file +
                    "/thread\">Thread</a> &middot; <a href=\"" + file +
                    "/date\">Date</a></td></tr>\n";
            WriteBytes(root / "mod_mbox/konf" / file, MonthMbox(m));
        }
        WriteBytes(root / "mod_mbox/konf/index.html", page + "</table></body></html>\n");
    }

    // No index.html: the server lists the files.
    void WriteDirectory() const {
        // The three months differ in ending and compression, so both .mbox and .txt names occur,
        // plain as well as gzipped.
        WriteBytes(root / "files" / "konf-2026-01.mbox", MonthMbox(0));
        WriteGzip(root / "files" / "konf-2026-02.mbox.gz", MonthMbox(1));
        WriteGzip(root / "files" / "konf-2026-03.txt.gz", MonthMbox(2));
    }

    // January's messages as hypermail's pages and February's as MHonArc's, each month under an
    // index of its archiver.
    void WriteMessagePages() const {
        const auto dir = root / "hypermail/konf/2026-January";
        // The index lists the second page first, repeats the first one and adds a link to
        // date.html, which is no message. Only 0000.html and 0001.html are written.
        WriteBytes(dir / "index.html",
                   "<html><head><meta name=\"generator\" content=\"hypermail 2.4.0\"></head>"
                   "<body><a href=\"0001.html\">b</a><a href=\"0000.html\">a</a>"
                   "<a href=\"0000.html\">a</a><a href=\"date.html\">date</a></body></html>\n");
        // The two pages are dated 11 and 12 January. The sender's address has "_at_" in place of
        // the at sign.
        for (int i = 0; i < 2; ++i)
            WriteBytes(dir / ("000" + std::to_string(i) + ".html"),
                       "<html><head>\n<!-- sent=\"" + std::to_string(11 + i) +
                           " Jan 2026 10:00:00 +0100\" -->\n<!-- name=\"Jana\" -->\n"
                           "<!-- email=\"jana_at_example.org\" -->\n<!-- subject=\"Stranka " +
                           std::to_string(i) + "\" -->\n<!-- id=\"p" + std::to_string(i) +
                           "@example.org\" -->\n<!-- charset=\"utf-8\" -->\n</head><body>\n"
                           "<!-- body=\"start\" -->\n<p>Text &amp; text</p>\n"
                           "<!-- body=\"end\" -->\n</body></html>\n");
        const auto mhonarc = root / "mhonarc/konf/2026-02";
        WriteBytes(mhonarc / "maillist.html",
                   "<!-- MHonArc v2.6.19 -->\n<html><body><a href=\"msg00000.html\">x</a>"
                   "</body></html>\n");
        WriteBytes(mhonarc / "msg00000.html",
                   "<!-- MHonArc v2.6.19 -->\n<!--X-Subject: Unor -->\n"
                   "<!--X-From-R13: wnanNrknzcyr.bet -->\n"
                   "<!--X-Date: 3 Feb 2026 10:00:00 +0100 -->\n"
                   "<!--X-Message-Id: q1&#64;example.org -->\n<!--X-Head-End-->\n"
                   "<html><body><!--X-Body-of-Message-->\n<pre>Text</pre>\n"
                   "<!--X-Body-of-Message-End--></body></html>\n");
    }

    void WritePublicInbox() const {
        // The page has no links to the month files and shows just two dates, in March and in
        // January. February appears nowhere on it, though its file is written below.
        WriteBytes(root / "inbox/index.html",
                   "<html><body><pre>2026-03-12 10:00 Zpráva\n2026-01-11 10:00 Zpráva\n</pre>"
                   "<hr><pre>This inbox may be cloned and mirrored by anyone: public-inbox"
                   "</pre></body></html>\n");
        for (size_t m = 0; m < kMonths.size(); ++m)
            WriteGzip(root / "inbox" / ("mbox-2026" + kMonths[m].substr(5) + ".gz"), MonthMbox(m));
    }
};

}  // namespace tolvaro::fetchtest
