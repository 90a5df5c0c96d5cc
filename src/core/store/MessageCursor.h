// The viewer's read-only cursor over the message table: the current row, moves, the exact row
// count, find-nearest, a record filter and a notification when the current row changes.
//
// It holds the IDs of the current order and filter in a vector (4 bytes a listed row) and reads
// rows only when asked: the grid's header fields through a small cache of pages around the rows
// asked for, MAIL only for the current row. Opening a million-row table therefore reads one
// index and no rows.
//
// AtStart and AtEnd mark a cursor standing at an end of the list: First and Open set AtStart;
// Last sets AtEnd; Next on the last row sets AtEnd and stays there; Previous on the first row
// sets AtStart and stays there; Next at AtEnd and Previous at AtStart do nothing; an empty cursor
// has both set; any other move clears both.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/conversation/ThreadFolds.h"
#include "core/conversation/ThreadOrder.h"
#include "core/store/ListedOrder.h"
#include "core/store/MessageStore.h"

namespace tolvaro::store {

class MessageCursor {
  public:
    // Grid rows are fetched and cached in pages of this many consecutive positions.
    static constexpr int32_t kPageRows = 64;
    static constexpr int32_t kCachedPages = 8;
    static constexpr int32_t kCachedRows = kPageRows * kCachedPages;

    MessageCursor() = default;
    MessageCursor(const MessageCursor&) = delete;
    MessageCursor& operator=(const MessageCursor&) = delete;

    // Lists the rows in the order, under the filter if one is set, and goes to the first row.
    // Opening an open cursor opens it afresh, which also shows rows added meanwhile. The store
    // must stay open and in place while the cursor is open. Throws EngineError.
    void Open(MessageStore& store, SortOrder order);
    // The same over the order's IDs as the store listed them (MessageStore::ListIds), which the
    // cursor takes instead of listing them again.
    void Open(MessageStore& store, SortOrder order, std::vector<int32_t> listed);
    void Close();
    bool IsOpen() const { return store_ != nullptr; }
    // The encoding of the listed store's texts; code page 1250 while the cursor is closed.
    TextEncoding Texts() const { return store_ ? store_->Texts() : TextEncoding::Cp1250; }
    SortOrder Order() const { return order_; }

    // The direction the order is listed in (ListedOrder.h), taken at the next Open, as the order
    // is; it stays in force across openings.
    void SetDirection(SortDirection direction) { direction_ = direction; }
    SortDirection Direction() const { return direction_; }

    // Only rows whose ID the function accepts are listed; an empty function lists all rows. The
    // filter stays in force across Open, so re-sorting keeps it. On an open cursor it applies at
    // once and goes to the first row. In thread order the accepted rows stay in their threads
    // at their depths (ThreadOrder::Filtered).
    void SetFilter(std::function<bool(int32_t id)> accept);
    bool Filtered() const { return static_cast<bool>(filter_); }

    // The exact number of listed rows, under the filter.
    int32_t RecordCount() const { return static_cast<int32_t>(ids_.size()); }

    void First();
    void Last();
    void Next();
    void Previous();
    bool AtStart() const { return atStart_; }
    bool AtEnd() const { return atEnd_; }
    // The IDs of the listed rows, in the order; valid until the cursor is opened or filtered.
    std::span<const int32_t> ListedIds() const { return ids_; }
    // How deep the row at a position stands in its thread: in thread order its depth, in any
    // other order 0. Throws std::out_of_range for a position outside the listed rows.
    int32_t DepthAt(int32_t position) const;
    // Goes to the next (previous) listed message of the current message's thread: in thread
    // order the next (previous) row when it belongs to the same thread, in any other order the
    // nearest listed message after (before) the current one in its thread's order. Returns
    // false, and stays, at the thread's end or when nothing is listed. Throws EngineError.
    bool NextInThread();
    bool PreviousInThread();

    // Folding threads, in thread order (elsewhere these do nothing and answer false, 0 or -1):
    // a collapsed thread lists its first row alone, so the row count, the moves and the listed
    // IDs are those of the rows shown. The folds stay in force across Open and SetFilter (a
    // thread is named by the ID of its first row); Close forgets them. Each keeps the current
    // message, or puts the cursor on its thread's first row when the message is folded away,
    // and answers whether the rows listed changed.
    bool CollapseThread();
    bool ExpandThread();
    bool SetAllThreadsCollapsed(bool collapsed);
    bool AnyThreadCollapsed() const { return threads_ && folds_.AnyCollapsed(); }
    // Opens the collapsed thread that holds the message, so that a move can reach it; in thread
    // order also the thread of the smallest ID at least the one given (what FindNearest by ID
    // goes to). False, and nothing changed, when that message is shown or not listed at all.
    bool RevealMessage(int32_t id);
    bool RevealNearest(int32_t id);
    // Whether the row at a position is the first of a thread of two or more messages; whether
    // that thread is collapsed; how many listed messages its thread has.
    bool StartsThreadAt(int32_t position) const;
    bool CollapsedAt(int32_t position) const;
    int32_t ThreadSizeAt(int32_t position) const;
    // The position of the row that the row at a position answers, when it is listed; -1 else.
    int32_t ParentAt(int32_t position) const;

    // 0-based position of the current row; -1 when nothing is listed.
    int32_t Position() const { return position_; }
    // Goes to a position, clamped to the listed rows.
    void MoveTo(int32_t position);
    // Goes to the listed row of the message; false, and no move, when it is not listed.
    bool MoveToId(int32_t id);

    // Find-nearest: goes to the first listed row whose key is greater than or equal to the
    // value and returns true. When every key is smaller, the cursor goes to the last row, sets
    // AtEnd and returns false.
    //
    // By ID: the row with the smallest ID >= id (in ID order found by a binary search, either
    // way round).
    bool FindNearest(int32_t id);
    // By subject (in the store's encoding), compared as the subject order compares letters:
    // without case and with accented letters as their base letters, so "caj" finds the first of
    // "Čaj", "caj" and "čaj". In subject order this is a binary search reading about log2(n)
    // subjects, and descending finds the same row as ascending does: the last of those whose
    // letters are at least the value's; in any other order the first such row of the list, found
    // by reading the rows in turn.
    bool FindNearest(std::string_view subject);

    // The ID of the current row; 0 when nothing is listed.
    int32_t CurrentId() const;
    // The current row with MAIL; an empty record when nothing is listed. Valid until the next
    // move.
    const MessageRecord& Current();
    // The header fields (no MAIL) of the row at a position, for the grid, through the cache.
    // Throws std::out_of_range for a position outside the listed rows.
    MessageRecord RowAt(int32_t position);

    // Called whenever the current row changes: a move to another row, Open, SetFilter on an
    // open cursor and Close. A move that stays on the same row only changes AtStart or AtEnd and
    // calls nothing.
    void SetRowChanged(std::function<void()> callback) { rowChanged_ = std::move(callback); }

  private:
    struct Page {
        int32_t number = 0;
        std::vector<MessageRecord> rows;
    };

    void Load(std::optional<std::vector<int32_t>> listed = std::nullopt);
    void Place(int32_t position, bool atStart, bool atEnd);
    void PlaceAfterFailedSearch();
    void Notify();
    bool SubjectAtLeast(int32_t id, std::string_view key);
    std::string SubjectLetters(std::string_view subject) const;
    bool StepInThread(bool forward);
    bool Refold(const std::function<void()>& change);
    size_t ThreadRowAt(int32_t position) const { return shownRows_[static_cast<size_t>(position)]; }
    int32_t PositionOfRow(size_t row) const;
    bool SetCurrentThreadCollapsed(bool collapsed);

    MessageStore* store_ = nullptr;
    SortOrder order_ = SortOrder::ById;
    SortDirection direction_ = SortDirection::Ascending;
    std::function<bool(int32_t)> filter_;
    std::function<void()> rowChanged_;

    std::vector<int32_t> ids_;
    // In thread order: the listed rows as threads, their IDs those of ids_.
    std::optional<conversation::ThreadOrder> threads_;
    // In thread order: the rows of threads_ shown (ThreadFolds::ShownRows), one per listed row.
    std::vector<uint32_t> shownRows_;
    conversation::ThreadFolds folds_;
    int32_t position_ = -1;
    bool atStart_ = true;
    bool atEnd_ = true;

    MessageRecord current_;
    int32_t currentFetchedFor_ = 0;
    // Most recently used first; at most kCachedPages.
    std::list<Page> pages_;
};

}  // namespace tolvaro::store
