#include "core/store/MessageCursor.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>

#include "core/conversation/ComparedSubject.h"
#include "core/util/Cp1250.h"
#include "core/util/UnicodeFold.h"
#include "core/util/UnicodeSortKey.h"

namespace tolvaro::store {

namespace {

// The first level of the subject collation: the letters without case and diacritics. The
// subject order sorts by this before anything else, so along the listed rows it never
// decreases, and a binary search over it is sound. For UTF-8 texts it is the first level of
// their sort key, whose weights order the letters as the subject order does (code page 1250's
// letters as that code page's bytes, any other by its code point after them), not as the
// folded text's UTF-8 bytes would.
std::string LetterKey(std::string_view text, TextEncoding encoding) {
    if (encoding == TextEncoding::Cp1250) return cp1250::Upper(cp1250::FoldDiacritics(text));
    // Folded, Czech text is mostly ASCII, whose weight is its byte: that level is made here at
    // the cost of one fold instead of the whole key's three.
    std::string key = unicode::Folded(text, unicode::kFoldCase | unicode::kFoldDiacritics);
    if (std::all_of(key.begin(), key.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (char& c : key) c = static_cast<char>(c + 1);
        return key;
    }
    key = unicode::SortKey(text);
    key.resize(key.find('\0'));
    return key;
}

// Rows read at once when find-nearest by subject has to walk the ID order.
constexpr size_t kScanBatch = 256;

}  // namespace

void MessageCursor::Open(MessageStore& store, SortOrder order) {
    store_ = &store;
    order_ = order;
    Load();
}

void MessageCursor::Open(MessageStore& store, SortOrder order, std::vector<int32_t> listed) {
    store_ = &store;
    order_ = order;
    Load(std::move(listed));
}

void MessageCursor::Close() {
    store_ = nullptr;
    ids_ = {};
    threads_.reset();
    shownRows_ = {};
    folds_ = {};
    pages_.clear();
    current_ = {};
    currentFetchedFor_ = 0;
    position_ = -1;
    atStart_ = atEnd_ = true;
    Notify();
}

void MessageCursor::SetFilter(std::function<bool(int32_t id)> accept) {
    filter_ = std::move(accept);
    if (IsOpen()) Load();
}

void MessageCursor::Load(std::optional<std::vector<int32_t>> listed) {
    threads_.reset();
    shownRows_ = {};
    std::vector<int32_t> ids;
    if (order_ == SortOrder::ByThreads) {
        // The store keeps the order it computed for the listing; newest first is made from it.
        conversation::ThreadOrder all = ThreadsInDirection(*store_, direction_);
        threads_ =
            filter_ ? all.Filtered([this](int32_t id) { return filter_(id); }) : std::move(all);
        shownRows_ = folds_.ShownRows(*threads_);
        ids.reserve(shownRows_.size());
        for (uint32_t row : shownRows_) ids.push_back(threads_->Ids()[row]);
    } else {
        // A listing made before comes in the order's own direction, oldest first.
        if (listed) {
            ids = std::move(*listed);
            if (direction_ == SortDirection::Descending) std::reverse(ids.begin(), ids.end());
        } else {
            ids = ListIds(*store_, order_, direction_);
        }
        if (filter_) std::erase_if(ids, [this](int32_t id) { return !filter_(id); });
        ids.shrink_to_fit();
    }
    ids_ = std::move(ids);
    pages_.clear();
    current_ = {};
    currentFetchedFor_ = 0;
    position_ = ids_.empty() ? -1 : 0;
    atStart_ = true;
    atEnd_ = ids_.empty();
    Notify();
}

void MessageCursor::Notify() {
    if (rowChanged_) rowChanged_();
}

void MessageCursor::Place(int32_t position, bool atStart, bool atEnd) {
    const bool moved = position != position_;
    position_ = position;
    atStart_ = atStart;
    atEnd_ = atEnd;
    if (moved) Notify();
}

void MessageCursor::First() {
    if (ids_.empty()) return;
    Place(0, true, false);
}

void MessageCursor::Last() {
    if (ids_.empty()) return;
    Place(RecordCount() - 1, false, true);
}

void MessageCursor::Next() {
    if (ids_.empty() || atEnd_) return;
    if (position_ == RecordCount() - 1) {
        Place(position_, false, true);
    } else {
        Place(position_ + 1, false, false);
    }
}

void MessageCursor::Previous() {
    if (ids_.empty() || atStart_) return;
    if (position_ == 0) {
        Place(0, true, false);
    } else {
        Place(position_ - 1, false, false);
    }
}

void MessageCursor::MoveTo(int32_t position) {
    if (ids_.empty()) return;
    Place(std::clamp(position, 0, RecordCount() - 1), false, false);
}

bool MessageCursor::MoveToId(int32_t id) {
    const auto found = std::find(ids_.begin(), ids_.end(), id);
    if (found == ids_.end()) return false;
    MoveTo(static_cast<int32_t>(found - ids_.begin()));
    return true;
}

void MessageCursor::PlaceAfterFailedSearch() {
    if (ids_.empty()) return;
    Place(RecordCount() - 1, false, true);
}

bool MessageCursor::FindNearest(int32_t id) {
    int32_t found = -1;
    if (order_ == SortOrder::ById && direction_ == SortDirection::Ascending) {
        const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
        if (at != ids_.end()) found = static_cast<int32_t>(at - ids_.begin());
    } else if (order_ == SortOrder::ById) {
        const auto end = std::partition_point(ids_.begin(), ids_.end(),
                                              [id](int32_t listed) { return listed >= id; });
        if (end != ids_.begin()) found = static_cast<int32_t>(end - ids_.begin()) - 1;
    } else {
        for (int32_t i = 0; i < RecordCount(); ++i) {
            if (ids_[i] >= id && (found < 0 || ids_[i] < ids_[found])) found = i;
        }
    }
    if (found < 0) {
        PlaceAfterFailedSearch();
        return false;
    }
    Place(found, false, false);
    return true;
}

int32_t MessageCursor::DepthAt(int32_t position) const {
    if (position < 0 || position >= RecordCount()) {
        throw std::out_of_range("row " + std::to_string(position) + " of " +
                                std::to_string(RecordCount()));
    }
    return threads_ ? threads_->Depths()[ThreadRowAt(position)] : 0;
}

bool MessageCursor::NextInThread() {
    return StepInThread(true);
}

bool MessageCursor::PreviousInThread() {
    return StepInThread(false);
}

bool MessageCursor::StepInThread(bool forward) {
    if (position_ < 0) return false;
    const auto step = [forward](const conversation::ThreadOrder& order, size_t row) {
        return forward ? order.NextInThread(row) : order.PreviousInThread(row);
    };
    if (threads_) {
        // A collapsed thread shows no row to step to.
        const std::optional<size_t> row = step(*threads_, ThreadRowAt(position_));
        const int32_t position = row ? PositionOfRow(*row) : -1;
        if (position < 0) return false;
        Place(position, false, false);
        return true;
    }
    // Another order: along the thread of all messages to the nearest one listed here.
    const conversation::ThreadOrder& all = store_->Threads();
    std::optional<size_t> row = all.RowOf(ids_[position_]);
    while (row && (row = step(all, *row))) {
        const int32_t id = all.Ids()[*row];
        if (filter_ && !filter_(id)) continue;
        const auto at = std::find(ids_.begin(), ids_.end(), id);
        if (at == ids_.end()) continue;
        Place(static_cast<int32_t>(at - ids_.begin()), false, false);
        return true;
    }
    return false;
}

int32_t MessageCursor::PositionOfRow(size_t row) const {
    const auto at = std::lower_bound(shownRows_.begin(), shownRows_.end(), row);
    if (at == shownRows_.end() || *at != row) return -1;
    return static_cast<int32_t>(at - shownRows_.begin());
}

// The rows shown again after the folds changed; the current message stays where it is shown,
// or gives way to its thread's first row.
bool MessageCursor::Refold(const std::function<void()>& change) {
    if (!threads_) return false;
    const size_t before = shownRows_.size();
    // A flag beside the row rather than an optional: GCC 12 under the sanitizers took the
    // optional's value for uninitialised where it was read.
    const bool hadCurrent = position_ >= 0;
    const size_t current = hadCurrent ? ThreadRowAt(position_) : 0;
    change();
    shownRows_ = folds_.ShownRows(*threads_);
    if (shownRows_.size() == before) return false;
    ids_.clear();
    for (uint32_t row : shownRows_) ids_.push_back(threads_->Ids()[row]);
    ids_.shrink_to_fit();
    pages_.clear();
    if (!hadCurrent) return true;
    int32_t position = PositionOfRow(current);
    if (position < 0)
        position = PositionOfRow(threads_->ThreadBegin(threads_->ThreadOfRow(current)));
    // The same position may now hold another message: the row is told as changed either way.
    position_ = -1;
    Place(position, false, false);
    return true;
}

bool MessageCursor::SetCurrentThreadCollapsed(bool collapsed) {
    if (!threads_ || position_ < 0) return false;
    const size_t thread = threads_->ThreadOfRow(ThreadRowAt(position_));
    const int32_t first = threads_->Ids()[threads_->ThreadBegin(thread)];
    return Refold([&] { folds_.Set(first, collapsed); });
}

bool MessageCursor::CollapseThread() {
    return SetCurrentThreadCollapsed(true);
}

bool MessageCursor::ExpandThread() {
    return SetCurrentThreadCollapsed(false);
}

bool MessageCursor::SetAllThreadsCollapsed(bool collapsed) {
    if (!threads_) {
        folds_.SetAll(collapsed);
        return false;
    }
    return Refold([&] { folds_.SetAll(collapsed); });
}

bool MessageCursor::RevealMessage(int32_t id) {
    if (!threads_ || !folds_.AnyCollapsed()) return false;
    const std::optional<size_t> row = threads_->RowOf(id);
    if (!row || PositionOfRow(*row) >= 0) return false;
    const int32_t first = threads_->Ids()[threads_->ThreadBegin(threads_->ThreadOfRow(*row))];
    return Refold([&] { folds_.Set(first, false); });
}

bool MessageCursor::RevealNearest(int32_t id) {
    if (!threads_ || !folds_.AnyCollapsed()) return false;
    int32_t nearest = 0;
    for (int32_t listed : threads_->Ids())
        if (listed >= id && (nearest == 0 || listed < nearest)) nearest = listed;
    return nearest != 0 && RevealMessage(nearest);
}

bool MessageCursor::StartsThreadAt(int32_t position) const {
    if (!threads_ || position < 0 || position >= RecordCount()) return false;
    const size_t row = ThreadRowAt(position);
    const size_t thread = threads_->ThreadOfRow(row);
    return row == threads_->ThreadBegin(thread) && threads_->ThreadEnd(thread) - row > 1;
}

bool MessageCursor::CollapsedAt(int32_t position) const {
    return StartsThreadAt(position) && folds_.Collapsed(ids_[static_cast<size_t>(position)]);
}

int32_t MessageCursor::ThreadSizeAt(int32_t position) const {
    if (!threads_ || position < 0 || position >= RecordCount()) return 0;
    const size_t thread = threads_->ThreadOfRow(ThreadRowAt(position));
    return static_cast<int32_t>(threads_->ThreadEnd(thread) - threads_->ThreadBegin(thread));
}

int32_t MessageCursor::ParentAt(int32_t position) const {
    if (!threads_ || position < 0 || position >= RecordCount()) return -1;
    const size_t row = ThreadRowAt(position);
    const std::span<const int32_t> depths = threads_->Depths();
    const size_t begin = threads_->ThreadBegin(threads_->ThreadOfRow(row));
    for (size_t above = row; above > begin; --above) {
        if (depths[above - 1] == depths[row] - 1) return PositionOfRow(above - 1);
        if (depths[above - 1] < depths[row]) return -1;
    }
    return -1;
}

// In a file that keeps subjects as sent the subject order compares them without list tags and
// reply prefixes, and so does the search for a subject's start, also of what is typed.
std::string MessageCursor::SubjectLetters(std::string_view subject) const {
    return LetterKey(store_->KeepsMailWhole() ? conversation::ComparedSubject(subject) : subject,
                     store_->Texts());
}

bool MessageCursor::SubjectAtLeast(int32_t id, std::string_view key) {
    // A row gone from the file reads as an empty subject; it cannot break the search.
    return SubjectLetters(store_->FetchSubject(id).value_or(std::string())) >= key;
}

bool MessageCursor::FindNearest(std::string_view subject) {
    const std::string key = SubjectLetters(subject);
    int32_t found = -1;
    if (order_ == SortOrder::BySubject && direction_ == SortDirection::Ascending) {
        const auto at = std::partition_point(ids_.begin(), ids_.end(),
                                             [&](int32_t id) { return !SubjectAtLeast(id, key); });
        if (at != ids_.end()) found = static_cast<int32_t>(at - ids_.begin());
    } else if (order_ == SortOrder::BySubject) {
        const auto end = std::partition_point(ids_.begin(), ids_.end(),
                                              [&](int32_t id) { return SubjectAtLeast(id, key); });
        if (end != ids_.begin()) found = static_cast<int32_t>(end - ids_.begin()) - 1;
    } else {
        const std::span<const int32_t> all(ids_);
        for (size_t start = 0; start < all.size() && found < 0; start += kScanBatch) {
            const auto batch = all.subspan(start, std::min(kScanBatch, all.size() - start));
            const std::vector<MessageRecord> rows = store_->FetchHeaders(batch);
            for (size_t i = 0; i < rows.size(); ++i) {
                if (SubjectLetters(rows[i].subject) >= key) {
                    found = static_cast<int32_t>(start + i);
                    break;
                }
            }
        }
    }
    if (found < 0) {
        PlaceAfterFailedSearch();
        return false;
    }
    Place(found, false, false);
    return true;
}

int32_t MessageCursor::CurrentId() const {
    return position_ < 0 ? 0 : ids_[position_];
}

const MessageRecord& MessageCursor::Current() {
    static const MessageRecord kNone;
    if (position_ < 0) return kNone;
    const int32_t id = ids_[position_];
    if (currentFetchedFor_ != id) {
        current_ = store_->Fetch(id);
        currentFetchedFor_ = id;
    }
    return current_;
}

MessageRecord MessageCursor::RowAt(int32_t position) {
    if (position < 0 || position >= RecordCount()) {
        throw std::out_of_range("row " + std::to_string(position) + " of " +
                                std::to_string(RecordCount()));
    }
    const int32_t number = position / kPageRows;
    auto page = std::find_if(pages_.begin(), pages_.end(),
                             [number](const Page& p) { return p.number == number; });
    if (page != pages_.end()) {
        pages_.splice(pages_.begin(), pages_, page);
    } else {
        const int32_t start = number * kPageRows;
        const int32_t size = std::min(kPageRows, RecordCount() - start);
        pages_.push_front({number, store_->FetchHeaders(std::span(ids_).subspan(start, size))});
        if (pages_.size() > kCachedPages) pages_.pop_back();
    }
    return pages_.front().rows[position - number * kPageRows];
}

}  // namespace tolvaro::store
