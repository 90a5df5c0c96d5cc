// The grid's model over a real database: a row that cannot be read leaves its cells empty and
// is reported once, from the event loop, never by an exception out of data().
#include <sqlite3.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <string>

#include "core/store/MessageStore.h"
#include "gui/util/QtText.h"
#include "gui/viewer/MessageGridModel.h"
#include "gui/viewer/SessionModel.h"

using namespace tolvaro;
using namespace tolvaro::gui;

class MessageGridModelTest : public QObject {
    Q_OBJECT
  private slots:
    void aFailedReadLeavesEmptyCellsAndIsReportedOnce() {
        QTemporaryDir dir;
        const std::string path = PathFromQt(dir.filePath("konf.db"));
        store::MessageStore::Create(path);
        auto store = store::MessageStore::Open(path);
        {
            store::MessageWriter writer(store);
            writer.Insert("Prvni", "Autor", "1 Jan 2003", "text\r\n");
            writer.Commit();
        }
        SessionModel session([](const Failure&) {});
        session.Open(path, store::SortOrder::ById);
        MessageGridModel model(session);
        QSignalSpy failures(&model, &MessageGridModel::readFailed);

        // Another program takes the table away before the grid reads its first row.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        QCOMPARE(
            sqlite3_exec(other, "ALTER TABLE messages RENAME TO jinam", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(other);

        const QModelIndex subject = model.index(0, MessageGridModel::kSubject);
        QVERIFY(!model.data(subject, Qt::DisplayRole).isValid());
        QVERIFY(!model.data(model.index(0, MessageGridModel::kId), Qt::DisplayRole).isValid());
        QCOMPARE(failures.count(), 0);
        QTRY_COMPARE(failures.count(), 1);
        // In the program's words, the engine's reason after them.
        const QString told = failures.first().first().toString();
        QVERIFY2(told.startsWith(Cz("Zprávu se nepodařilo přečíst z databáze:")), qPrintable(told));
        QVERIFY2(told.contains("no such table"), qPrintable(told));

        model.data(subject, Qt::DisplayRole);
        QCoreApplication::processEvents();
        QCOMPARE(failures.count(), 1);
    }

    // The author column shows the name; its tooltip the address, or the whole field without one.
    void authorsByTheirNamesWithTheAddressInTheTooltip() {
        QTemporaryDir dir;
        const std::string path = PathFromQt(dir.filePath("konf.db"));
        store::MessageStore::Create(path);
        auto store = store::MessageStore::Open(path);
        const char* authors[][3] = {
            {"Andrea Arcangeli <andrea@x.org>", "Andrea Arcangeli", "andrea@x.org"},
            {"ripley at stats.ox.ac.uk (Prof Brian Ripley)", "Prof Brian Ripley",
             "ripley@stats.ox.ac.uk"},
            {"<a@b.cz>", "a@b.cz", "a@b.cz"},
            {"Jan Novak", "Jan Novak", "Jan Novak"},
        };
        {
            store::MessageWriter writer(store);
            for (const auto& author : authors) {
                writer.Insert("Dotaz", author[0], "1 Jan 2003", "text\r\n");
            }
            writer.Commit();
        }
        SessionModel session([](const Failure&) {});
        session.Open(path, store::SortOrder::ById);
        MessageGridModel model(session);
        for (int row = 0; row < 4; ++row) {
            const QModelIndex cell = model.index(row, MessageGridModel::kAuthor);
            QCOMPARE(model.data(cell, Qt::DisplayRole).toString(),
                     QString::fromUtf8(authors[row][1]));
            QCOMPARE(model.data(cell, Qt::ToolTipRole).toString(),
                     QString::fromUtf8(authors[row][2]));
        }
    }
};

QTEST_MAIN(MessageGridModelTest)
#include "MessageGridModelTest.moc"
