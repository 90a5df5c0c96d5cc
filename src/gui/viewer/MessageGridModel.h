// The grid's model: it adapts the session's cursor and nothing more. Rows are read through the
// cursor's cache only when the view asks for them, so a million-row table opens at once and
// scrolling fetches the visible rows alone.
#pragma once

#include <QAbstractTableModel>

#include "core/store/MessageCursor.h"
#include "core/util/TextEncoding.h"
#include "gui/viewer/SessionModel.h"

namespace tolvaro::gui {

class MessageGridModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // Columns in grid order, named by their fields.
    enum Column { kId, kSubject, kAuthor, kDate, kColumnCount };
    static const char* FieldName(int column);
    // The column whose title is bold in an order: the thread order's is the subject's.
    static int SortColumnOf(store::SortOrder order);

    explicit MessageGridModel(SessionModel& session, QObject* parent = nullptr);

    // The cursor was opened, closed, re-sorted or filtered: every row may have changed. The
    // rows' texts are in the encoding of the database the cursor reads.
    void Reload(TextEncoding texts);
    // The title of the column that gives the sort order is bold.
    void SetSortColumn(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  signals:
    // A row could not be read (the engine's message, UTF-8). Sent once, from the event loop,
    // until the next Reload: a failing read leaves its cells empty while the grid is painted.
    void readFailed(const QString& message);

  private:
    QString ThreadIndent(int row) const;
    QString FoldedCount(int row) const;
    bool RepeatsParentSubject(int row, const std::string& subject) const;
    QString AuthorShown(const std::string& author, int role) const;

    SessionModel& session_;
    int sortColumn_ = kId;
    TextEncoding texts_ = TextEncoding::Cp1250;
    mutable bool failureReported_ = false;
};

}  // namespace tolvaro::gui
