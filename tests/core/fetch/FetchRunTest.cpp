// Whole fetches from the tests' web server: what they store, what they ask for again, how
// they resume and how each failure is told with nothing lost.
#include "core/fetch/FetchRun.h"

#include <gtest/gtest.h>

#include "core/fetch/FetchTestSupport.h"
#include "core/fetch/FetchedLists.h"
#include "core/fetch/HttpClient.h"
#include "core/import/ImportRun.h"

namespace tolvaro::fetchtest {
namespace {

using fetch::FetchExit;

// Text for the assertions' messages, so that a fetch that ends unexpectedly shows its failure in
// the test's output.
std::string Outcome(const fetch::FetchResult& result) {
    return result.failure ? Describe(*result.failure) : std::string("no failure");
}

// Opens the database anew, so the lists are read as the finished fetch left them and not from the
// store it used.
std::vector<fetch::FetchedList> ListsOf(const std::string& database) {
    auto store = store::MessageStore::Open(database);
    return fetch::ReadFetchedLists(store.Db());
}

// The month's files imported by hand, in order, into a database of their own.
void ImportByHand(const std::string& database, const std::vector<std::string>& files) {
    // The database must be created before it can be filled. An ASSERT in this helper ends the
    // helper alone, not the test that called it; the caller's comparison of the originals then
    // shows the difference.
    store::MessageStore::Create(database);
    auto store = store::MessageStore::Open(database);
    for (const std::string& file : files) {
        store::MessageWriter writer(store);
        const auto result = import::RunImport({import::InputKind::Mbox, file, {}},
                                              settings::ImportRules{}, writer, {});
        ASSERT_EQ(result.exit, import::ImportExit::Regular) << file;
    }
}

// GoogleTest builds a new fixture for each test, so no database, server rule or counter passes
// from one test to the next.
class FetchRunTest : public FetchFixture {};

// The tree's months hold 2, 3 and 4 messages, January to March. The sums used throughout these
// tests come from this: 2 after January, 5 after February, 9 in all.
TEST_F(FetchRunTest, AWholeFetchStoresWhatImportingTheFilesByHandStores) {
    tree_.WritePipermail();
    const auto result = Fetch("/pipermail/konf/");
    ASSERT_EQ(result.exit, FetchExit::Regular) << Outcome(result);
    EXPECT_EQ(result.monthsImported, 3);
    EXPECT_EQ(result.final.messagesStored, 9);
    EXPECT_GT(result.final.bytes, 0);

    const std::string byHand = dir_ / "by-hand.db";
    const auto konf = tree_.root / "pipermail/konf";
    // The originals are compared in ID order, so the files must be imported in the order in which
    // the fetch takes the months.
    ImportByHand(byHand, {konf / "2026-January.txt", konf / "2026-February.txt.gz",
                          konf / "2026-March.txt.gz"});
    EXPECT_EQ(OriginalsOf(database_), OriginalsOf(byHand));
    // The comparison above would also hold for two empty databases; the count rules that out.
    EXPECT_EQ(OriginalsOf(database_).size(), 9u);

    const auto lists = ListsOf(database_);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].address, Server().Url("/pipermail/konf/"));
    EXPECT_EQ(lists[0].kind, "pipermail");
    ASSERT_EQ(lists[0].months.size(), 3u);
    // The ETag and the modification time are kept with the month because the next fetch needs them
    // to ask conditionally. The size is that of the compressed file, not of the text inside it.
    const fetch::FetchedMonth& march = lists[0].months.at("2026-03");
    EXPECT_EQ(march.messages, 4);
    EXPECT_FALSE(march.etag.empty());
    EXPECT_FALSE(march.lastModified.empty());
    EXPECT_EQ(march.size,
              static_cast<int64_t>(std::filesystem::file_size(konf / "2026-March.txt.gz")));
    // The temporary files are gone.
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_FALSE(std::filesystem::exists(fetch::TemporaryFileOf(database_, slot)));
}

// Each kind is fetched into an empty database and must give the same nine messages. The last month
// is set to March because public-inbox months are counted up to a month and not read from links,
// so the result would otherwise depend on today's date.
TEST_F(FetchRunTest, EveryKindOfArchiveGivesItsThreeMonths) {
    tree_.WriteHyperKitty();
    tree_.WriteModMbox();
    tree_.WriteDirectory();
    tree_.WritePublicInbox();
    const std::pair<const char*, const char*> kinds[] = {
        {"/hyperkitty/list/konf@example.org/", "hyperkitty"},
        {"/mod_mbox/konf/", "mod_mbox"},
        {"/files/", "directory"},
        {"/inbox/", "public-inbox"},
    };
    for (const auto& [path, kind] : kinds) {
        SCOPED_TRACE(kind);
        // Without a new database the messages and the remembered list of the kind before would be
        // counted again.
        std::filesystem::remove(database_);
        store::MessageStore::Create(database_);
        const auto result = Fetch(path, std::nullopt, fetch::YearMonth{2026, 3});
        ASSERT_EQ(result.exit, FetchExit::Regular) << Outcome(result);
        EXPECT_EQ(result.monthsImported, 3);
        EXPECT_EQ(MessageCount(database_), 9);
        ASSERT_EQ(ListsOf(database_).size(), 1u);
        EXPECT_EQ(ListsOf(database_)[0].kind, kind);
    }
    // The server runs on through the loop, so this counter covers the four kinds together; the
    // three posts are the months of public-inbox.
    EXPECT_EQ(Server().Counts()["posts"], 3);
}

TEST_F(FetchRunTest, TheMessagePagesOfHypermailAndMhonarcAreFetchedPageByPage) {
    tree_.WriteMessagePages();
    const auto hypermail = Fetch("/hypermail/konf/2026-January/");
    ASSERT_EQ(hypermail.exit, FetchExit::Regular) << Outcome(hypermail);
    EXPECT_EQ(hypermail.monthsImported, 1);
    // The log gives the paths in the order they were asked for: the index first, then its pages by
    // number. Reading it also empties it, which the update test relies on.
    EXPECT_EQ(Server().Command("log"),
              "/hypermail/konf/2026-January/ /hypermail/konf/2026-January/0000.html "
              "/hypermail/konf/2026-January/0001.html");
    const auto mhonarc = Fetch("/mhonarc/konf/2026-02/maillist.html");
    ASSERT_EQ(mhonarc.exit, FetchExit::Regular) << Outcome(mhonarc);
    EXPECT_EQ(MessageCount(database_), 3);
    const auto lists = ListsOf(database_);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].kind, "message-pages");
    EXPECT_EQ(lists[0].months.begin()->first, "2026-01");
    EXPECT_EQ(lists[1].months.begin()->first, "2026-02");
    auto store = store::MessageStore::Open(database_);
    // The January pages took IDs 1 and 2, so 3 is the message from the second archive. Its
    // original is the HTML page itself, byte for byte, not a mail rebuilt from it.
    EXPECT_EQ(store.Fetch(3).author, "jana@example.org");
    EXPECT_EQ(
        store::ReadOriginal(store.Db(), 3).bytes,
        store::testing::ReadFile((tree_.root / "mhonarc/konf/2026-02/msg00000.html").string()));
    // Fetched again, the pages add nothing.
    const auto again = Fetch("");
    // The empty address fetches both remembered archives in one run.
    ASSERT_EQ(again.exit, FetchExit::Regular) << Outcome(again);
    EXPECT_EQ(again.final.messagesStored, 0);
    EXPECT_EQ(MessageCount(database_), 3);
}

TEST_F(FetchRunTest, ASecondFetchAsksConditionallyAndImportsNothing) {
    tree_.WritePipermail();
    ASSERT_EQ(Fetch("/pipermail/konf/").exit, FetchExit::Regular);
    // The counters run from the server's start, so the second fetch is measured by differences.
    // The maps aren't const because operator[] may insert a counter.
    auto before = Server().Counts();
    const auto again = Fetch("");  // every remembered list
    ASSERT_EQ(again.exit, FetchExit::Regular) << Outcome(again);
    auto after = Server().Counts();
    EXPECT_EQ(after["requests"] - before["requests"], 4);  // the page and three months
    // Three of the four requests are conditional: the list's page is asked for outright, since it
    // tells whether new months have appeared.
    EXPECT_EQ(after["conditional"] - before["conditional"], 3);
    EXPECT_EQ(after["notmodified"] - before["notmodified"], 3);
    EXPECT_EQ(again.monthsUnchanged, 3);
    EXPECT_EQ(again.monthsImported, 0);
    // An unchanged month isn't even parsed; zero messages read is a stronger result than zero
    // stored.
    EXPECT_EQ(again.final.messagesRead, 0);
    EXPECT_EQ(MessageCount(database_), 9);
}

TEST_F(FetchRunTest, AnUpdateTakesANewMonthAloneAndTheNewMessagesOfAChangedOne) {
    tree_.WritePipermail();
    ASSERT_EQ(Fetch("/pipermail/konf/").exit, FetchExit::Regular);
    // April appears; March gets one message more (and a later time).
    const auto konf = tree_.root / "pipermail/konf";
    std::string page = store::testing::ReadFile((konf / "index.html").string());
    // April goes in before the first row of the table, yet the log below shows it fetched last:
    // the months are taken by date, not by their place on the page.
    page.insert(page.find("<tr>"), "<tr><td><a href=\"2026-April.txt.gz\">x</a></td></tr>\n");
    WriteBytes(konf / "index.html", page);
    // MonthMbox counts months from zero, so 3 is April, with five messages. The second argument
    // below adds one message to March's four.
    WriteGzip(konf / "2026-April.txt.gz", MonthMbox(3));
    WriteGzip(konf / "2026-March.txt.gz", MonthMbox(2, 1));
    const auto march = konf / "2026-March.txt.gz";
    // HTTP dates count whole seconds, so a file rewritten at once could keep its old date. The
    // hour's shift makes the change certain to show.
    std::filesystem::last_write_time(
        march, std::filesystem::last_write_time(march) + std::chrono::hours(1));
    // Empties the log of the first fetch, so that the one read below holds the update's requests
    // alone.
    Server().Command("log");

    const auto update = Fetch("");
    ASSERT_EQ(update.exit, FetchExit::Regular) << Outcome(update);
    EXPECT_EQ(update.monthsImported, 2);
    EXPECT_EQ(update.monthsUnchanged, 2);
    // April brings five messages. March's file is read whole again, but its four known messages
    // aren't stored twice, which leaves one.
    EXPECT_EQ(update.final.messagesStored, 5 + 1);
    EXPECT_EQ(MessageCount(database_), 9 + 6);
    // The month's record counts what its file holds, five, and not the one message just added.
    EXPECT_EQ(ListsOf(database_)[0].months.at("2026-03").messages, 5);
    EXPECT_EQ(
        Server().Command("log"),
        "/pipermail/konf/ /pipermail/konf/2026-January.txt /pipermail/konf/2026-February.txt.gz "
        "/pipermail/konf/2026-March.txt.gz /pipermail/konf/2026-April.txt.gz");
}

// Both ends of the range belong to it: from February to February is one month, with its three
// messages.
TEST_F(FetchRunTest, TheRangeOfMonthsLimitsWhatIsFetched) {
    tree_.WritePipermail();
    const auto result =
        Fetch("/pipermail/konf/", fetch::YearMonth{2026, 2}, fetch::YearMonth{2026, 2});
    ASSERT_EQ(result.exit, FetchExit::Regular) << Outcome(result);
    EXPECT_EQ(result.monthsImported, 1);
    EXPECT_EQ(MessageCount(database_), 3);
}

TEST_F(FetchRunTest, AStoppedFetchKeepsItsMonthsAndResumesWithTheRest) {
    tree_.WritePipermail();
    // The stop is asked for while the second month is under way, so January is complete and
    // recorded and February is not.
    stopAt_ = [](const fetch::FetchProgress& progress) { return progress.month == 2; };
    const auto stopped = Fetch("/pipermail/konf/");
    ASSERT_EQ(stopped.exit, FetchExit::Stopped) << Outcome(stopped);
    EXPECT_EQ(stopped.monthsImported, 1);
    EXPECT_EQ(ListsOf(database_)[0].months.size(), 1u);
    EXPECT_EQ(MessageCount(database_), 2);

    // Both must be reset: stop_ stays true once set and would end the next run, and the old
    // condition would set it again at the second month.
    stopAt_ = {};
    stop_ = false;
    const auto resumed = Fetch("");
    ASSERT_EQ(resumed.exit, FetchExit::Regular) << Outcome(resumed);
    EXPECT_EQ(resumed.monthsImported, 2);
    EXPECT_EQ(resumed.monthsUnchanged, 1);
    EXPECT_EQ(MessageCount(database_), 9);
}

TEST_F(FetchRunTest, AMonthCutShortByAKilledFetchIsCompletedWithoutCopies) {
    tree_.WritePipermail();
    // The range ends at January, so February is still unrecorded when part of it is put in by hand
    // below.
    ASSERT_EQ(Fetch("/pipermail/konf/", std::nullopt, fetch::YearMonth{2026, 1}).exit,
              FetchExit::Regular);
    // What a killed fetch had committed of February: its first message, the month unrecorded.
    const std::string part = dir_ / "part.mbox";
    // The search starts at 1 to pass over the "From " that opens the file. It finds the line that
    // begins the second message, and what comes before it is the first message alone.
    const std::string february = MonthMbox(1);
    WriteBytes(part, february.substr(0, february.find("From ", 1)));
    {
        // The block closes the writer and the store before the count and the next fetch open the
        // database again.
        auto store = store::MessageStore::Open(database_);
        store::MessageWriter writer(store);
        import::RunImport({import::InputKind::Mbox, part, {}}, rules_, writer, {});
    }
    ASSERT_EQ(MessageCount(database_), 3);

    const auto resumed = Fetch("");
    ASSERT_EQ(resumed.exit, FetchExit::Regular) << Outcome(resumed);
    // February counts as imported although one of its three messages was already there; the total
    // is 3 + 2 + 4 = 9, with no copy of that one.
    EXPECT_EQ(resumed.monthsImported, 2);
    EXPECT_EQ(MessageCount(database_), 9);
}

TEST_F(FetchRunTest, RetryAfterIsWaitedForAndTheMonthComes) {
    tree_.WritePipermail();
    Server().Command("retry /pipermail/konf/2026-February.txt.gz 2");
    const auto result = Fetch("/pipermail/konf/");
    ASSERT_EQ(result.exit, FetchExit::Regular) << Outcome(result);
    EXPECT_EQ(MessageCount(database_), 9);
    // The page and three months make four requests; February is put off twice and asked for again
    // each time, which makes six.
    EXPECT_EQ(Server().Counts()["requests"], 4 + 2);
}

// The status is 0 where the failure carries no HTTP status, as with a 404, which has a code of its
// own.
struct FailureCase {
    const char* name;
    const char* command;
    FailureCode code;
    const char* path;  // the address the failure names, of the server
    int64_t status;
    int64_t kept;  // messages of the months before
};

// The number kept shows where the run ended: 0 when the list's page fails, 2 at February, 5 at
// March. Two put-offs are waited out in the test above, but nine are too many and are told as a
// server error with status 503.
TEST_F(FetchRunTest, EveryFailureIsToldAndTheMonthsBeforeItAreKept) {
    tree_.WritePipermail();
    const FailureCase cases[] = {
        {"page 404", "status /pipermail/konf/ 404", FailureCode::FetchNotFound, "/pipermail/konf/",
         0, 0},
        {"month 500", "status /pipermail/konf/2026-February.txt.gz 500",
         FailureCode::FetchServerError, "/pipermail/konf/2026-February.txt.gz", 500, 2},
        {"month 403", "status /pipermail/konf/2026-March.txt.gz 403", FailureCode::FetchRefused,
         "/pipermail/konf/2026-March.txt.gz", 403, 5},
        {"retry too often", "retry /pipermail/konf/2026-February.txt.gz 9",
         FailureCode::FetchServerError, "/pipermail/konf/2026-February.txt.gz", 503, 2},
        {"challenge", "challenge /pipermail/konf/", FailureCode::FetchBrowserCheck,
         "/pipermail/konf/", 0, 0},
        {"cut", "cut /pipermail/konf/2026-February.txt.gz", FailureCode::FetchCutShort,
         "/pipermail/konf/2026-February.txt.gz", 0, 2},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(database_);
        store::MessageStore::Create(database_);
        // The rule of the case before must be withdrawn first. A 404 left on the list's page, for
        // one, would end the later cases before their own rule was reached.
        Server().Command("clear");
        Server().Command(c.command);
        const auto result = Fetch("/pipermail/konf/");
        ASSERT_EQ(result.exit, FetchExit::Failed);
        // The failure is compared whole, so the right code with the wrong address or status also
        // fails.
        EXPECT_EQ(result.failure, Failure(c.code, Server().Url(c.path), {}, c.status));
        EXPECT_EQ(MessageCount(database_), c.kept);
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_FALSE(std::filesystem::exists(fetch::TemporaryFileOf(database_, slot)));
    }
}

TEST_F(FetchRunTest, AMonthThatIsAWebPageIsToldByItsAddress) {
    tree_.WritePipermail();
    // The name still promises gzip while the content is HTML. The failure must name this file's
    // address, not that of the list, whose page was read without trouble.
    WriteBytes(tree_.root / "pipermail/konf/2026-March.txt.gz",
               "<html><body>Archiv se přesunul.</body></html>\n");
    const auto result = Fetch("/pipermail/konf/");
    ASSERT_EQ(result.exit, FetchExit::Failed);
    EXPECT_EQ(result.failure, Failure(FailureCode::FetchNoArchive,
                                      Server().Url("/pipermail/konf/2026-March.txt.gz")));
    EXPECT_EQ(MessageCount(database_), 5);
    // The month that failed isn't recorded, so the database doesn't claim to have it.
    EXPECT_EQ(ListsOf(database_)[0].months.size(), 2u);
}

TEST_F(FetchRunTest, AStalledServerTimesOutAndTheMonthsBeforeAreKept) {
    tree_.WritePipermail();
    // Shortens the fixture's ten seconds; it must be set before the fetch, which takes the
    // settings as they then stand.
    settings_.timeout = std::chrono::seconds(1);
    Server().Command("stall /pipermail/konf/2026-February.txt.gz");
    const auto result = Fetch("/pipermail/konf/");
    // Confirms that the server really held a request. This and the release come before the ASSERT,
    // which could otherwise end the test with the request still held.
    EXPECT_EQ(Server().Command("waitheld 1"), "ok");
    Server().Command("release");
    ASSERT_EQ(result.exit, FetchExit::Failed);
    // A failure of the connection names the host alone, unlike the failures of a page or month,
    // which name the full address.
    EXPECT_EQ(result.failure, Failure(FailureCode::FetchTimedOut, "127.0.0.1"));
    EXPECT_EQ(MessageCount(database_), 2);
}

TEST_F(FetchRunTest, ARefusedConnectionAndAnAddressOfNoWebAreTold) {
    tree_.WritePipermail();
    // The port must be read before the server goes, because Server() would start a new one.
    // FetchAddress is used below for the same reason: Fetch asks Server() for the address.
    const int port = Server().Port();
    server_.reset();  // nobody listens on the port any more
    const auto refused = FetchAddress("http://127.0.0.1:" + std::to_string(port) + "/konf/");
    EXPECT_EQ(refused.failure, Failure(FailureCode::FetchConnectionRefused, "127.0.0.1"));
    const auto ftp = FetchAddress("ftp://127.0.0.1/konf/");
    EXPECT_EQ(ftp.failure, Failure(FailureCode::FetchAddressInvalid, "ftp://127.0.0.1/konf/"));
    EXPECT_TRUE(ListsOf(database_).empty());
}

TEST_F(FetchRunTest, AServerWhoseCertificateIsNotTrustedIsRefused) {
    tree_.WritePipermail();
    // A second server beside the fixture's, which this test never starts. It stops when the test's
    // scope ends.
    ArchiveServer https(tree_.root, true);
    const auto result = FetchAddress(https.Url("/pipermail/konf/"));
    ASSERT_EQ(result.exit, FetchExit::Failed);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->code, FailureCode::FetchTlsFailed) << Outcome(result);
    EXPECT_EQ(result.failure->path, "127.0.0.1");
    EXPECT_FALSE(result.failure->detail.empty());
    // The certificate is refused during the handshake, so no request may reach the server.
    EXPECT_EQ(https.Counts()["requests"], 0);
    EXPECT_TRUE(ListsOf(database_).empty());
}

// The proxy the environment names carries every request, the page's and the months'; the tests'
// server answers as one, by the path of the address it is asked for.
TEST_F(FetchRunTest, TheProxyOfTheEnvironmentIsUsed) {
    tree_.WritePipermail();
    ::setenv("http_proxy", Server().Url("").c_str(), 1);
    const auto result = FetchAddress("http://lists.example.invalid/pipermail/konf/");
    ::unsetenv("http_proxy");
    ASSERT_EQ(result.exit, FetchExit::Regular) << Outcome(result);
    EXPECT_EQ(MessageCount(database_), 9);
    EXPECT_EQ(Server().Counts()["requests"], 4);
}

TEST_F(FetchRunTest, TheRequestsNameTheProgram) {
    tree_.WritePipermail();
    ASSERT_EQ(Fetch("/pipermail/konf/").exit, FetchExit::Regular);
    const std::string agent = Server().Command("agent");
    EXPECT_EQ(agent, fetch::UserAgent());
    // Searching backwards from position 0 makes this a test of the beginning: the result is 0 only
    // if the text starts with the program's name and version.
    EXPECT_EQ(agent.rfind("Tolvaro/" TOLVARO_VERSION " (", 0), 0u) << agent;
    EXPECT_EQ(agent.find("http"), std::string::npos);
}

TEST_F(FetchRunTest, AnUpdateOfADatabaseNeverFilledFromTheWebIsTold) {
    // An empty address asks for the remembered lists, and a new database has none. The failure
    // therefore carries no address.
    EXPECT_EQ(Fetch("").failure, Failure(FailureCode::FetchNoLists));
}

TEST_F(FetchRunTest, AFormatTwoDatabaseRemembersItsListsInItsOwnFormat) {
    tree_.WritePipermail();
    // SetUp has already made a database in the current format, which must go before an older one
    // can take its path.
    std::filesystem::remove(database_);
    store::testing::MakeFormatTwoStore(database_);
    const auto result = Fetch("/pipermail/konf/");
    ASSERT_EQ(result.exit, FetchExit::Regular) << Outcome(result);
    EXPECT_EQ(MessageCount(database_), 9);
    auto store = store::MessageStore::Open(database_);
    // The fetch adds its lists without raising the format: the number must still be 2 afterwards.
    EXPECT_EQ(store.Db().QueryInt("PRAGMA user_version"), 2);
    EXPECT_TRUE(fetch::HasFetchedLists(store.Db()));
}

TEST_F(FetchRunTest, AFormatOneDatabaseIsRefusedUntouched) {
    std::filesystem::remove(database_);
    store::testing::MakeFormatOneStore(database_, {});
    const auto result = Fetch("/pipermail/konf/");
    EXPECT_EQ(result.failure, Failure(FailureCode::FetchFormatTooOld));
    auto store = store::MessageStore::Open(database_);
    // The refusal must come before anything is written, so no trace of the lists may be found.
    EXPECT_FALSE(fetch::HasFetchedLists(store.Db()));
}

}  // namespace
}  // namespace tolvaro::fetchtest
