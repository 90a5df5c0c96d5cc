#include "gui/viewer/MessageGridModel.h"

#include <algorithm>
#include <utility>

#include <QBrush>
#include <QDateTime>
#include <QFont>
#include <QPalette>

#include "core/conversation/MessageDate.h"
#include "core/conversation/RepeatedSubject.h"
#include "core/mail/AuthorName.h"
#include "gui/util/DimmedText.h"
#include "gui/util/QtText.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {
namespace {

// Mail programs write dates in many forms and zones; the column shows every date it can read in
// one form and in the local time. A date it cannot read stays as stored.
QString ShownDate(const std::string& stored, TextEncoding texts) {
    const std::optional<int64_t> moment = conversation::ParseMessageDate(stored, texts);
    if (!moment) return ToQt(stored, texts);
    return QDateTime::fromSecsSinceEpoch(*moment).toLocalTime().toString("d. M. yyyy HH:mm");
}

}  // namespace

const char* MessageGridModel::FieldName(int column) {
    static const char* const names[] = {"ID", "SUBJECT", "AUTOR", "DATUM"};
    return names[column];
}

int MessageGridModel::SortColumnOf(store::SortOrder order) {
    switch (order) {
        case store::SortOrder::ById:
            return kId;
        case store::SortOrder::ByAuthor:
            return kAuthor;
        case store::SortOrder::ByDate:
            return kDate;
        default:
            return kSubject;
    }
}

MessageGridModel::MessageGridModel(SessionModel& session, QObject* parent)
    : QAbstractTableModel(parent), session_(session) {}

void MessageGridModel::Reload(TextEncoding texts) {
    failureReported_ = false;
    texts_ = texts;
    beginResetModel();
    endResetModel();
}

void MessageGridModel::SetSortColumn(int column) {
    sortColumn_ = column;
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

int MessageGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !session_.Cursor().IsOpen()) return 0;
    return session_.Cursor().RecordCount();
}

int MessageGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant MessageGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !session_.Cursor().IsOpen()) return {};
    if (role == Qt::BackgroundRole && index.column() == kId)
        return QBrush(QPalette().color(QPalette::Button));
    const bool subjectColour = role == Qt::ForegroundRole && index.column() == kSubject;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && !subjectColour) return {};

    store::MessageRecord row;
    try {
        row = session_.RowAt(index.row());
    } catch (const store::EngineError& failure) {
        // Nothing leaves data(): the view is painting. The window hears of it afterwards.
        if (!std::exchange(failureReported_, true)) {
            const QString message = ToQt(texts::MessageNotReadText(failure));
            QMetaObject::invokeMethod(
                const_cast<MessageGridModel*>(this),
                [this, message] { emit const_cast<MessageGridModel*>(this)->readFailed(message); },
                Qt::QueuedConnection);
        }
        return {};
    }
    if (subjectColour) {
        try {
            if (!RepeatsParentSubject(index.row(), row.subject)) return {};
        } catch (const store::EngineError&) {
            return {};  // the row above shows its own failure when it is painted
        }
        return DimmedTextColor(QPalette());
    }
    switch (index.column()) {
        case kId:
            return row.id;
        case kSubject:
            return ThreadIndent(index.row()) + ToQt(row.subject, texts_) + FoldedCount(index.row());
        case kAuthor:
            return AuthorShown(row.author, role);
        case kDate:
            return role == Qt::ToolTipRole ? ToQt(row.date, texts_) : ShownDate(row.date, texts_);
        default:
            return {};
    }
}

// People by their names; the address, which the name hides, in the tooltip (the whole field
// where it names no address).
QString MessageGridModel::AuthorShown(const std::string& author, int role) const {
    const mail::AuthorName parts = mail::AuthorNameOf(author);
    if (role != Qt::ToolTipRole) return ToQt(parts.name, texts_);
    return ToQt(parts.address.empty() ? author : parts.address, texts_);
}

// In thread order a reply stands below what it answers, indented by its depth, with a corner
// that shows where it hangs; the indentation stops growing at a depth a grid can still show.
// The first row of a thread of several messages bears the marker that folds it: pointing down
// while its answers show, to the right while they are folded away.
QString MessageGridModel::ThreadIndent(int row) const {
    constexpr int kDeepest = 30;
    const store::MessageCursor& cursor = session_.Cursor();
    if (cursor.Order() != store::SortOrder::ByThreads) return {};
    QString indent;
    if (cursor.StartsThreadAt(row))
        indent = QString::fromUtf8(cursor.CollapsedAt(row) ? "\u25B8 " : "\u25BE ");
    const int depth = std::min(cursor.DepthAt(row), kDeepest);
    if (depth == 0) return indent;
    return indent + QString(2 * (depth - 1), QLatin1Char(' ')) + QString::fromUtf8("\u2514 ");
}

// A folded thread tells how many messages it holds.
QString MessageGridModel::FoldedCount(int row) const {
    const store::MessageCursor& cursor = session_.Cursor();
    if (!cursor.CollapsedAt(row)) return {};
    return QString(" (%1)").arg(cursor.ThreadSizeAt(row));
}

// An answer whose subject repeats what it answers says nothing new in that column.
bool MessageGridModel::RepeatsParentSubject(int row, const std::string& subject) const {
    const store::MessageCursor& cursor = session_.Cursor();
    const int32_t parent = cursor.ParentAt(row);
    if (parent < 0) return false;
    const store::MessageRecord above = session_.RowAt(parent);
    return conversation::RepeatsSubject(subject, above.subject, texts_,
                                        session_.Reader().KeepsMailWhole());
}

QVariant MessageGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        static const char* const titles[] = {"ID", "Nadpis", "Autor", "Datum"};
        return section < kColumnCount ? QVariant(Cz(titles[section])) : QVariant();
    }
    if (role == Qt::FontRole) {
        QFont font;
        font.setBold(section == sortColumn_);
        return font;
    }
    return {};
}

}  // namespace tolvaro::gui
