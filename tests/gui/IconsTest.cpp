/*
 * Checks that the program's icons can be drawn without any icon theme. initTestCase first takes
 * the theme paths away and names a theme that doesn't exist, so what the later tests draw can't
 * come from the system. HasPicture then renders an icon at a given size and counts its visible
 * pixels, because an icon that isn't null may still draw nothing.
 */
#include <QImage>
#include <QTest>

#include "gui/util/Icons.h"

using namespace tolvaro::gui;

namespace {

// Whether a picture of this size shows anything at all.
bool HasPicture(const QIcon& icon, int size) {
    const QImage image = icon.pixmap(size, size).toImage();
    if (image.isNull()) return false;
    // Counts pixels that aren't fully transparent.
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
    }
    // More than a tenth must be painted. At 16 by 16 the limit is 256 / 10 = 25, so 26 pixels are
    // enough.
    return painted > image.width() * image.height() / 10;
}

}  // namespace

class IconsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // No theme at all, as on a bare CI machine: every picture must come from the program.
        QIcon::setThemeSearchPaths({});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("tolvaro-test-no-theme"));
    }

    void everyToolbarCommandShowsAPicture_data() {
        QTest::addColumn<QString>("command");
        for (const char* name :
             {"newDatabase",   "openDatabase", "addData",      "find",         "findNextInText",
              "goToMessage",   "bookmarks",    "showAll",      "showFound",    "saveSelection",
              "loadSelection", "settings",     "help",         "databaseInfo", "overview",
              "about",         "print",        "copy",         "exit",         "sortById",
              "sortBySubject", "sortByDate",   "sortByAuthor", "sortByThreads"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void everyToolbarCommandShowsAPicture() {
        QFETCH(QString, command);
        QVERIFY(HasBuiltInIcon(command));
        const QIcon icon = CommandIcon(command);
        for (const int size : {16, 22, 24, 32})
            QVERIFY2(HasPicture(icon, size), qPrintable(command));
    }

    void commandsWithoutPictureGetAnEmptyIcon() {
        // A command without a picture must yield a null icon, not a blank one.
        QVERIFY(!HasBuiltInIcon("wordWrap"));
        QVERIFY(CommandIcon("wordWrap").isNull());
    }

    void bookmarkAndApplicationIcons() {
        QVERIFY(HasPicture(BookmarkIcon(), 16));
        const QIcon app = ApplicationIcon();
        for (const int size : {16, 32, 48, 256}) {
            // QIcon scales pictures down but not up, so getting the full size shows that one at
            // least this large exists.
            QCOMPARE(app.pixmap(size, size).size(), QSize(size, size));
            QVERIFY(HasPicture(app, size));
        }
    }
};

QTEST_MAIN(IconsTest)
#include "IconsTest.moc"
