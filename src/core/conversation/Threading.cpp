#include "core/conversation/Threading.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/conversation/SubjectKey.h"
#include "core/util/StringIndex.h"

// Containers are numbered: 0 to n-1 are the messages in input order, n and above the empty
// containers made for IDs that name no message. Links are parent numbers; child lists are built
// only at the end, in one array.

namespace tolvaro::conversation {
namespace {

constexpr int32_t kNone = -1;
constexpr int32_t kUnset = -2;
constexpr int64_t kUnknownTime = std::numeric_limits<int64_t>::max();
// How far ahead of a lookup its memory is asked for: the slot, then the text in it.
constexpr size_t kSlotsAhead = 16;
constexpr size_t kTextsAhead = 8;

class Threader {
  public:
    Threader(const std::vector<ThreadMessage>& messages, const ThreadingOptions& options)
        : messages_(messages),
          options_(options),
          messageCount_(static_cast<int32_t>(messages.size())),
          index_(keys_, messages.size() + messages.size() / 8) {}

    ThreadOrder Run() {
        EnterOwnIds();
        FindNamedContainers();
        for (int32_t m = 0; m < messageCount_; ++m) LinkChain(m);
        BreakLoops();
        DropEmptyContainers();
        ComputeKeys();
        if (options_.subjectJoining == SubjectJoining::AllTops) JoinAllTopsBySubject();
        if (options_.subjectJoining == SubjectJoining::MessagesWithoutReferences) {
            JoinRepliesBySubject();
            JoinRunsOfSubjects();
        }
        PromoteEarliestUnderMissingTops();
        return Emit();
    }

  private:
    bool IsMessage(int32_t container) const { return container < messageCount_; }

    // Gives each Message-ID a container: the first message with an ID owns it.
    void EnterOwnIds() {
        const size_t n = messages_.size();
        keys_.reserve(n + n / 2);
        parent_.reserve(n + n / 2);
        linkTime_.reserve(n + n / 2);
        for (const ThreadMessage& message : messages_) {
            keys_.push_back(message.messageId);
            parent_.push_back(kNone);
            linkTime_.push_back(0);
        }
        namesParent_.assign(n, false);
        std::vector<uint64_t> hashes(n);
        for (size_t m = 0; m < n; ++m) hashes[m] = StringIndex::Hash(keys_[m]);
        for (size_t m = 0; m < n; ++m) {
            if (m + kSlotsAhead < n) index_.PrefetchSlot(hashes[m + kSlotsAhead]);
            if (!keys_[m].empty()) index_.Add(static_cast<int32_t>(m), hashes[m]);
        }
    }

    // The container of an ID, made empty when no message has the ID.
    int32_t ContainerOf(std::string_view id, uint64_t hash) {
        const auto fresh = static_cast<int32_t>(keys_.size());
        keys_.push_back(id);
        const int32_t found = index_.Add(fresh, hash);
        if (found != fresh) {
            keys_.pop_back();
            return found;
        }
        parent_.push_back(kNone);
        linkTime_.push_back(0);
        return fresh;
    }

    void SetParent(int32_t child, int32_t parent) {
        parent_[child] = parent;
        linkTime_[child] = ++links_;
    }

    // The containers of the IDs each message names: its References, or its In-Reply-To when
    // it has none. All lookups happen here, in one loop that fetches the table's memory ahead
    // of its use (the lookups are what the threading of a large input waits for).
    void FindNamedContainers() {
        std::vector<std::string_view> names;
        names.reserve(messages_.size() * 2);
        namedBegin_.assign(messages_.size() + 1, 0);
        for (int32_t m = 0; m < messageCount_; ++m) {
            const ThreadMessage& message = messages_[m];
            for (const std::string& reference : message.references) {
                if (!reference.empty()) names.push_back(reference);
            }
            if (names.size() == namedBegin_[m] && !message.inReplyTo.empty()) {
                names.push_back(message.inReplyTo);
            }
            namedBegin_[m + 1] = names.size();
        }
        std::vector<uint64_t> hashes(names.size());
        for (size_t k = 0; k < names.size(); ++k) hashes[k] = StringIndex::Hash(names[k]);
        named_.resize(names.size());
        for (size_t k = 0; k < names.size(); ++k) {
            if (k + kSlotsAhead < names.size()) index_.PrefetchSlot(hashes[k + kSlotsAhead]);
            if (k + kTextsAhead < names.size()) index_.PrefetchText(hashes[k + kTextsAhead]);
            named_[k] = ContainerOf(names[k], hashes[k]);
        }
    }

    // Links the containers of the IDs a message names, in the order it names them, each to the
    // one before it unless it has a parent already, and makes the last one the message's parent.
    void LinkChain(int32_t m) {
        int32_t previous = kNone;
        for (size_t k = namedBegin_[m]; k < namedBegin_[m + 1]; ++k) {
            const int32_t container = named_[k];
            if (previous != kNone && previous != container && parent_[container] == kNone) {
                SetParent(container, previous);
            }
            previous = container;
        }
        if (previous == kNone) return;
        namesParent_[m] = true;
        if (parent_[m] != previous && previous != m) SetParent(m, previous);
    }

    // Links are made as the chains say, and loops broken afterwards in one pass: of the links
    // in a loop, the one made last goes (the one a check at each link would have refused).
    // Checking at each link means walking up from the new parent, which an input in an unlucky
    // order (every other answer of a long chain first) makes quadratic.
    void BreakLoops() {
        enum : uint8_t { kUnseen, kOnPath, kDone };
        std::vector<uint8_t> state(parent_.size(), kUnseen);
        std::vector<int32_t> path;
        for (int32_t start = 0; start < static_cast<int32_t>(parent_.size()); ++start) {
            path.clear();
            int32_t x = start;
            for (; x != kNone && state[x] == kUnseen; x = parent_[x]) {
                state[x] = kOnPath;
                path.push_back(x);
            }
            if (x != kNone && state[x] == kOnPath) {
                int32_t latest = x;
                for (int32_t y = parent_[x]; y != x; y = parent_[y]) {
                    if (linkTime_[y] > linkTime_[latest]) latest = y;
                }
                parent_[latest] = kNone;
            }
            for (int32_t y : path) state[y] = kDone;
        }
    }

    // Where the children of an empty container go: the nearest message above it, or the empty
    // container at the top of its tree.
    int32_t HolderFor(int32_t empty) {
        path_.clear();
        int32_t holder = kNone;
        for (int32_t x = empty;;) {
            const int32_t known = holderOfEmpty_[x - messageCount_];
            if (known != kUnset) {
                holder = known;
                break;
            }
            path_.push_back(x);
            const int32_t up = parent_[x];
            if (up == kNone) {
                holder = x;
                break;
            }
            if (IsMessage(up)) {
                holder = up;
                break;
            }
            x = up;
        }
        for (int32_t x : path_) holderOfEmpty_[x - messageCount_] = holder;
        return holder;
    }

    // Drops the containers without a message: up_ becomes every message's parent in the result, a
    // message or a kept empty top.
    void DropEmptyContainers() {
        const size_t emptyCount = parent_.size() - messages_.size();
        holderOfEmpty_.assign(emptyCount, kUnset);
        up_.assign(messages_.size(), kNone);
        std::vector<int32_t> messagesUnder(emptyCount, 0);
        for (int32_t m = 0; m < messageCount_; ++m) {
            const int32_t p = parent_[m];
            if (p == kNone || IsMessage(p)) {
                up_[m] = p;
            } else {
                up_[m] = HolderFor(p);
                if (!IsMessage(up_[m])) ++messagesUnder[up_[m] - messageCount_];
            }
        }
        keptEmpty_.assign(emptyCount, false);
        for (int32_t m = 0; m < messageCount_; ++m) {
            if (up_[m] == kNone || IsMessage(up_[m])) continue;
            if (messagesUnder[up_[m] - messageCount_] < 2) {
                up_[m] = kNone;  // an empty top over one message: the message is the top
            } else {
                keptEmpty_[up_[m] - messageCount_] = true;
            }
        }
    }

    // Sort keys: a message's time (unknown last) and ID; an empty container's are those of its
    // earliest child, whose subject it also takes.
    void ComputeKeys() {
        const size_t total = parent_.size();
        keyTime_.resize(total);
        keyId_.resize(total);
        subjects_.resize(total);
        for (int32_t m = 0; m < messageCount_; ++m) {
            keyTime_[m] = messages_[m].sortTime.value_or(kUnknownTime);
            keyId_[m] = messages_[m].id;
            subjects_[m] = messages_[m].subjectKey;
        }
        std::vector<int32_t> earliestChild(total - messages_.size(), kNone);
        for (int32_t m = 0; m < messageCount_; ++m) {
            const int32_t up = up_[m];
            if (up == kNone || IsMessage(up)) continue;
            int32_t& earliest = earliestChild[up - messageCount_];
            if (earliest == kNone || Earlier(m, earliest)) earliest = m;
        }
        for (size_t e = messages_.size(); e < total; ++e) {
            const int32_t child = earliestChild[e - messages_.size()];
            keyTime_[e] = child == kNone ? kUnknownTime : keyTime_[child];
            keyId_[e] = child == kNone ? std::numeric_limits<int32_t>::max() : keyId_[child];
            if (child != kNone) subjects_[e] = subjects_[child];
        }
    }

    bool Earlier(int32_t a, int32_t b) const {
        return keyTime_[a] != keyTime_[b] ? keyTime_[a] < keyTime_[b] : keyId_[a] < keyId_[b];
    }

    bool IsTop(int32_t container) const {
        return IsMessage(container) ? up_[container] == kNone
                                    : keptEmpty_[container - messageCount_];
    }

    // The containers with a subject that may join, numbered by subject: a number is that of
    // the first container entered with the subject.
    std::vector<int32_t> SubjectNumbers(const std::vector<int32_t>& containers) {
        StringIndex subjectIndex(subjects_, containers.size() / 4 + 16);
        std::vector<uint64_t> hashes(containers.size());
        for (size_t k = 0; k < containers.size(); ++k) {
            hashes[k] = StringIndex::Hash(subjects_[containers[k]]);
        }
        std::vector<int32_t> numbers(containers.size());
        for (size_t k = 0; k < containers.size(); ++k) {
            if (k + kSlotsAhead < containers.size()) {
                subjectIndex.PrefetchSlot(hashes[k + kSlotsAhead]);
            }
            if (k + kTextsAhead < containers.size()) {
                subjectIndex.PrefetchText(hashes[k + kTextsAhead]);
            }
            numbers[k] = subjectIndex.Add(containers[k], hashes[k]);
        }
        return numbers;
    }

    bool MayJoin(int32_t container) const {
        return !subjects_[container].empty() && !IsGenericSubjectKey(subjects_[container]);
    }

    // The containers sorted by subject, then time and ID; beside each, its subject's number.
    std::vector<std::pair<int32_t, int32_t>> BySubjectAndTime(
        const std::vector<int32_t>& containers) {
        const std::vector<int32_t> numbers = SubjectNumbers(containers);
        std::vector<std::pair<int32_t, int32_t>> sorted;  // subject, container
        sorted.reserve(containers.size());
        for (size_t k = 0; k < containers.size(); ++k)
            sorted.emplace_back(numbers[k], containers[k]);
        std::sort(sorted.begin(), sorted.end(), [this](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : Earlier(a.second, b.second);
        });
        return sorted;
    }

    // Whether a message may join by subject as the mark says: it names no parent, and no other
    // message's References gave it one.
    bool Joins(int32_t m, ReplyMark mark) const {
        return !namesParent_[m] && up_[m] == kNone && messages_[m].reply == mark;
    }

    // The top of a message's tree, by its parents as they now stand.
    int32_t TopOf(int32_t container) const {
        while (IsMessage(container) && up_[container] != kNone) container = up_[container];
        return container;
    }

    // A message whose subject says it answers another goes under the latest earlier message of
    // its subject, when that one is near enough in time. Only a message with answers of its
    // own could find the earlier one below itself (a clock set wrong); only then is that looked
    // for.
    void JoinRepliesBySubject() {
        // Only the subjects of such answers are sorted, with the messages that share them: in a
        // file whose answers name their parents, next to nothing.
        std::vector<int32_t> joiners;
        for (int32_t m = 0; m < messageCount_; ++m) {
            if (Joins(m, ReplyMark::Present) && messages_[m].sortTime && MayJoin(m)) {
                joiners.push_back(m);
            }
        }
        if (joiners.empty()) return;
        StringIndex wanted(subjects_, joiners.size() + 16);
        for (const int32_t m : joiners) wanted.Add(m);
        std::vector<int32_t> subjected;
        for (int32_t m = 0; m < messageCount_; ++m) {
            if (messages_[m].sortTime && !subjects_[m].empty() && wanted.Find(subjects_[m]) >= 0) {
                subjected.push_back(m);
            }
        }
        const auto sorted = BySubjectAndTime(subjected);
        std::vector<bool> answered(messages_.size(), false);
        for (int32_t m = 0; m < messageCount_; ++m) {
            if (up_[m] != kNone && IsMessage(up_[m])) answered[up_[m]] = true;
        }
        for (size_t k = 1; k < sorted.size(); ++k) {
            const auto [subject, m] = sorted[k];
            const auto [previousSubject, earlier] = sorted[k - 1];
            if (subject != previousSubject || !Joins(m, ReplyMark::Present)) continue;
            if (keyTime_[m] - keyTime_[earlier] > options_.joiningSeconds) continue;
            if (answered[m] && TopOf(earlier) == m) continue;
            up_[m] = earlier;
            answered[earlier] = true;
        }
    }

    // Messages whose subjects lost their prefixes join the head of their subject's run.
    void JoinRunsOfSubjects() {
        std::vector<int32_t> tops;
        for (int32_t c = 0; c < static_cast<int32_t>(parent_.size()); ++c) {
            if (IsTop(c) && MayJoin(c)) tops.push_back(c);
        }
        const auto sorted = BySubjectAndTime(tops);
        int32_t firstHead = kNone;
        int32_t head = kNone;
        int64_t lastTime = 0;
        for (size_t k = 0; k < sorted.size(); ++k) {
            const auto [subject, top] = sorted[k];
            const bool known = keyTime_[top] != kUnknownTime;
            if (k == 0 || subject != sorted[k - 1].first) {
                firstHead = head = top;
            } else if (known && keyTime_[top] - lastTime > options_.runGapSeconds) {
                head = top;
            } else if (IsMessage(top) && Joins(top, ReplyMark::Unknown)) {
                up_[top] = known ? head : firstHead;
            }
            if (known) lastTime = keyTime_[top];
        }
    }

    // Joins tops that share a subject key under the earliest of them, whatever their links say.
    void JoinAllTopsBySubject() {
        const size_t total = parent_.size();
        std::vector<int32_t> tops;
        for (int32_t c = 0; c < static_cast<int32_t>(total); ++c) {
            if (IsTop(c) && !subjects_[c].empty()) tops.push_back(c);
        }
        const std::vector<int32_t> numbers = SubjectNumbers(tops);
        // earliest is indexed by the number a subject went into the table under.
        std::vector<int32_t> earliest(total, kNone);
        for (size_t k = 0; k < tops.size(); ++k) {
            int32_t& first = earliest[numbers[k]];
            if (first == kNone || Earlier(tops[k], first)) first = tops[k];
        }
        std::vector<int32_t> movedEmpty(total - messages_.size(), kNone);
        for (size_t k = 0; k < tops.size(); ++k) {
            const int32_t top = tops[k];
            const int32_t target = earliest[numbers[k]];
            if (target == top) continue;
            if (IsMessage(top)) {
                up_[top] = target;
            } else {
                movedEmpty[top - messageCount_] = target;
                keptEmpty_[top - messageCount_] = false;
            }
        }
        for (int32_t m = 0; m < messageCount_; ++m) {
            if (up_[m] != kNone && !IsMessage(up_[m]) &&
                movedEmpty[up_[m] - messageCount_] != kNone) {
                up_[m] = movedEmpty[up_[m] - messageCount_];
            }
        }
    }

    // A missing first message leaves no row to stand at the top: its earliest answer takes its
    // place, so that the thread shows as one, and the other answers go under that one.
    void PromoteEarliestUnderMissingTops() {
        std::vector<int32_t> earliest(parent_.size() - messages_.size(), kNone);
        for (int32_t m = 0; m < messageCount_; ++m) {
            if (up_[m] == kNone || IsMessage(up_[m])) continue;
            int32_t& first = earliest[up_[m] - messageCount_];
            if (first == kNone || Earlier(m, first)) first = m;
        }
        for (int32_t m = 0; m < messageCount_; ++m) {
            if (up_[m] == kNone || IsMessage(up_[m])) continue;
            const int32_t first = earliest[up_[m] - messageCount_];
            up_[m] = m == first ? kNone : first;
        }
        keptEmpty_.assign(keptEmpty_.size(), false);
    }

    // The rows: children in one array by parent, sorted; a walk with an explicit stack.
    ThreadOrder Emit() {
        const size_t total = parent_.size();
        std::vector<uint32_t> firstChild(total + 1, 0);
        std::vector<int32_t> tops;
        for (int32_t m = 0; m < messageCount_; ++m) {
            if (up_[m] == kNone) {
                tops.push_back(m);
            } else {
                ++firstChild[up_[m] + 1];
            }
        }
        for (size_t e = messages_.size(); e < total; ++e) {
            if (keptEmpty_[e - messages_.size()]) tops.push_back(static_cast<int32_t>(e));
        }
        for (size_t c = 0; c < total; ++c) firstChild[c + 1] += firstChild[c];
        std::vector<int32_t> children(firstChild[total]);
        std::vector<uint32_t> fill(firstChild.begin(), firstChild.end() - 1);
        for (int32_t m = 0; m < messageCount_; ++m) {
            if (up_[m] != kNone) children[fill[up_[m]]++] = m;
        }
        const auto earlier = [this](int32_t a, int32_t b) { return Earlier(a, b); };
        for (size_t c = 0; c < total; ++c) {
            if (firstChild[c + 1] - firstChild[c] > 1) {
                std::sort(children.begin() + firstChild[c], children.begin() + firstChild[c + 1],
                          earlier);
            }
        }
        std::sort(tops.begin(), tops.end(), earlier);

        ThreadOrder order;
        std::vector<bool> shown(messages_.size(), false);
        std::vector<std::pair<int32_t, int32_t>> stack;  // container, depth
        const auto walk = [&](int32_t top) {
            order.StartThread();
            stack.push_back({top, 0});
            while (!stack.empty()) {
                const auto [container, depth] = stack.back();
                stack.pop_back();
                int32_t childDepth = depth;
                if (IsMessage(container)) {
                    order.AddRow(messages_[container].id, depth);
                    shown[container] = true;
                    childDepth = depth + 1;
                }
                for (uint32_t k = firstChild[container + 1]; k > firstChild[container]; --k) {
                    stack.push_back({children[k - 1], childDepth});
                }
            }
        };
        for (int32_t top : tops) walk(top);
        // The links form a forest by construction; should a fault ever leave a message out of
        // it, the message still gets a row of its own rather than vanishing from the view.
        for (int32_t m = 0; m < messageCount_; ++m) {
            if (!shown[m]) {
                order.StartThread();
                order.AddRow(messages_[m].id, 0);
            }
        }
        order.Finish();
        return order;
    }

    const std::vector<ThreadMessage>& messages_;
    ThreadingOptions options_;
    int32_t messageCount_;
    std::vector<std::string_view> keys_;  // a container's Message-ID
    StringIndex index_;
    std::vector<int32_t> parent_;
    std::vector<uint32_t> linkTime_;  // when a container got its parent, counted in links
    uint32_t links_ = 0;
    std::vector<size_t> namedBegin_;  // where each message's IDs begin in named_
    std::vector<int32_t> named_;      // the containers of the IDs the messages name
    std::vector<bool> namesParent_;   // a message with References or In-Reply-To
    std::vector<int32_t> holderOfEmpty_;
    std::vector<int32_t> path_;
    std::vector<int32_t> up_;
    std::vector<bool> keptEmpty_;
    std::vector<int64_t> keyTime_;
    std::vector<int32_t> keyId_;
    std::vector<std::string_view> subjects_;
};

}  // namespace

ThreadOrder BuildThreads(const std::vector<ThreadMessage>& messages,
                         const ThreadingOptions& options) {
    return Threader(messages, options).Run();
}

}  // namespace tolvaro::conversation
