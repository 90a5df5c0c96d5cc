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

void MessageCursor::Close() {
    store_ = nullptr;
    ids_ = {};
    threads_.reset();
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

void MessageCursor::Load() {
    threads_.reset();
    std::vector<int32_t> ids;
    if (order_ == SortOrder::ByThreads) {
        conversation::ThreadOrder all = ThreadsInDirection(*store_, direction_);
        threads_ =
            filter_ ? all.Filtered([this](int32_t id) { return filter_(id); }) : std::move(all);
        ids.assign(threads_->Ids().begin(), threads_->Ids().end());
    } else {
        ids = ListIds(*store_, order_, direction_);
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
    return threads_ ? threads_->Depths()[static_cast<size_t>(position)] : 0;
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
        const std::optional<size_t> row = step(*threads_, static_cast<size_t>(position_));
        if (!row) return false;
        Place(static_cast<int32_t>(*row), false, false);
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
