// The workers that parse mail: results in the order of the input whatever the workers' speed,
// and a pool dropped with messages still in it stops its workers cleanly.
#include "core/import/MailParsingPool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace tolvaro::import {
namespace {

std::string Message(int number) {
    // Every seventh message is large, so that the workers finish out of order.
    std::string body = "text " + std::to_string(number) + "\n";
    if (number % 7 == 0) body += std::string(200000, 'x') + "\n";
    return "Subject: zprava " + std::to_string(number) + "\n\n" + body;
}

TEST(MailParsingPoolTest, ResultsComeInTheOrderOfTheInput) {
    for (const int workers : {1, 3}) {
        MailParsingPool pool(workers, TextEncoding::Cp1250);
        int taken = 0;
        const auto takeNext = [&] {
            const mail::ParsedMail mail = pool.TakeNext();
            EXPECT_EQ(mail.fields.subject, "zprava " + std::to_string(taken));
            ASSERT_FALSE(mail.text.empty());
            EXPECT_EQ(mail.text[0].substr(0, mail.text[0].find('\n')),
                      "text " + std::to_string(taken));
            ++taken;
        };
        for (int i = 0; i < 300; ++i) {
            pool.Submit(Message(i));
            while (pool.MustTake()) takeNext();
        }
        while (!pool.Empty()) takeNext();
        EXPECT_EQ(taken, 300) << workers << " workers";
    }
}

TEST(MailParsingPoolTest, BoundedInMessagesAndStoppedWithMessagesInside) {
    // A few batches per worker wait at most, never the whole input: of small messages a few
    // hundred, of messages of a megabyte a few.
    struct Case {
        size_t size;
        int most;
    } const cases[] = {{10, 1000}, {1 << 20, 10}};
    for (const Case& c : cases) {
        std::optional<MailParsingPool> pool(std::in_place, 2, TextEncoding::Cp1250);
        int submitted = 0;
        while (!pool->MustTake() && submitted <= 100000)
            pool->Submit("Subject: zprava " + std::to_string(submitted++) + "\n\n" +
                         std::string(c.size, 'x') + "\n");
        EXPECT_GE(submitted, 2);
        EXPECT_LE(submitted, c.most);
        EXPECT_EQ(pool->TakeNext().fields.subject, "zprava 0");
        pool.reset();  // joins the workers; messages not yet parsed are dropped
    }
}

TEST(MailParsingPoolTest, WorkerCountFromTheEnvironment) {
    const char* saved = std::getenv("TOLVARO_IMPORT_WORKERS");
    const std::optional<std::string> previous =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    struct Case {
        const char* value;
        int count;
    } const cases[] = {{"1", 1},           {"3", 3},           {"64", 64},      {"0", processors},
                       {"65", processors}, {"2x", processors}, {"", processors}};
    for (const Case& c : cases) {
        ::setenv("TOLVARO_IMPORT_WORKERS", c.value, 1);
        EXPECT_EQ(ImportWorkerCount(), std::min(c.count, 64)) << c.value;
    }
    if (previous)
        ::setenv("TOLVARO_IMPORT_WORKERS", previous->c_str(), 1);
    else
        ::unsetenv("TOLVARO_IMPORT_WORKERS");
}

}  // namespace
}  // namespace tolvaro::import
