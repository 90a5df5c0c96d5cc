// Threading of a small set of messages made from the input. The option byte chooses the
// subject joining (its value modulo 3) and, with bit 4, IDs far apart (the thread order's
// lookup by sorted IDs instead of its table). Each following line is one message:
//   Message-ID|In-Reply-To|References|Subject|Date
// read by the same readers as stored fields are. Checked: every message appears exactly once,
// threads are runs of rows starting at depth 0, a row is at most one level deeper than the row
// above it, and the next/previous answers and the found view agree with the rows.
#include "FuzzSupport.h"
#include "core/conversation/MessageDate.h"
#include "core/conversation/MessageIdList.h"
#include "core/conversation/SubjectKey.h"
#include "core/conversation/Threading.h"

using namespace tolvaro;

namespace {

constexpr uint8_t kOptionSparseIds = 4;
constexpr size_t kMaxMessages = 256;

std::string_view NextPart(std::string_view& line) {
    const size_t bar = line.find('|');
    const std::string_view part = line.substr(0, bar);
    line.remove_prefix(bar == line.npos ? line.size() : bar + 1);
    return part;
}

std::vector<conversation::ThreadMessage> MessagesOf(const fuzz::OptionInput& input) {
    std::vector<conversation::ThreadMessage> messages;
    std::string_view rest = input.data;
    while (!rest.empty() && messages.size() < kMaxMessages) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == rest.npos ? rest.size() : end + 1);
        conversation::ThreadMessage message;
        const int32_t number = static_cast<int32_t>(messages.size()) + 1;
        message.id = input.Has(kOptionSparseIds) ? number * 1000003 % 2000000011 : number;
        message.messageId = conversation::OwnMessageIdOf(NextPart(line));
        message.inReplyTo = conversation::ParentIdOf(NextPart(line));
        message.references = conversation::MessageIdsOf(NextPart(line));
        message.subjectKey = conversation::SubjectKeyOf(NextPart(line));
        message.sortTime = conversation::ParseMessageDate(NextPart(line));
        messages.push_back(std::move(message));
    }
    return messages;
}

void CheckOrder(const conversation::ThreadOrder& order, size_t expectedRows) {
    const auto ids = order.Ids();
    const auto depths = order.Depths();
    fuzz::Require(ids.size() == expectedRows && depths.size() == expectedRows);
    fuzz::Require((order.ThreadCount() == 0) == (expectedRows == 0));
    size_t row = 0;
    for (size_t thread = 0; thread < order.ThreadCount(); ++thread) {
        fuzz::Require(order.ThreadBegin(thread) == row);
        const size_t end = order.ThreadEnd(thread);
        fuzz::Require(end > row && end <= expectedRows);
        fuzz::Require(depths[row] == 0);
        for (; row < end; ++row) {
            fuzz::Require(order.ThreadOfRow(row) == thread);
            fuzz::Require(depths[row] >= 0);
            const auto next = order.NextInThread(row);
            const auto previous = order.PreviousInThread(row);
            fuzz::Require(next ? *next == row + 1 && row + 1 < end : row + 1 == end);
            fuzz::Require(previous ? *previous + 1 == row && row > order.ThreadBegin(thread)
                                   : row == order.ThreadBegin(thread));
            if (next) fuzz::Require(depths[*next] <= depths[row] + 1);
        }
    }
    fuzz::Require(row == expectedRows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::OptionInput input = fuzz::SplitOptions(data, size);
    const auto messages = MessagesOf(input);
    conversation::ThreadingOptions options;
    options.subjectJoining = static_cast<conversation::SubjectJoining>(input.options % 3);
    const conversation::ThreadOrder order = conversation::BuildThreads(messages, options);

    CheckOrder(order, messages.size());
    for (const auto& message : messages) {
        const auto row = order.RowOf(message.id);
        fuzz::Require(row && order.Ids()[*row] == message.id);
    }
    fuzz::Require(!order.RowOf(0) && !order.RowOf(-1));

    // The found view of every other message: the same relative order and depths.
    const conversation::ThreadOrder found = order.Filtered([](int32_t id) { return id % 2 == 0; });
    size_t kept = 0;
    for (size_t row = 0; row < order.RowCount(); ++row) {
        if (order.Ids()[row] % 2 != 0) continue;
        fuzz::Require(found.Ids()[kept] == order.Ids()[row]);
        fuzz::Require(found.Depths()[kept] == order.Depths()[row]);
        fuzz::Require(found.ThreadOfRow(kept) <= order.ThreadOfRow(row));
        ++kept;
    }
    fuzz::Require(found.RowCount() == kept);
    return 0;
}
