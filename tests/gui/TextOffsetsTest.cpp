// Positions in a QString against byte offsets in the same text as the core reads it: every
// position of a text mixing one- to four-byte characters maps to the offset its character starts
// at in FromQt's bytes and back; code page 1250 counts alike.
#include <QTest>

#include "gui/util/QtText.h"
#include "gui/util/TextOffsets.h"

using namespace tolvaro;
using namespace tolvaro::gui;

class TextOffsetsTest : public QObject {
    Q_OBJECT
  private slots:
    void everyCharacterStartMapsBothWays_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QString("abc");
        QTest::newRow("two bytes") << QString::fromUtf8("jøran žluťoučký");
        QTest::newRow("three bytes") << QString::fromUtf8("東京 10:30\u202FPM");
        QTest::newRow("four bytes, two units") << QString::fromUtf8("🎉a😀😀b");
        QTest::newRow("empty") << QString();
    }
    void everyCharacterStartMapsBothWays() {
        QFETCH(QString, text);
        const std::string utf8 = FromQt(text, TextEncoding::Utf8);
        for (qsizetype at = 0; at <= text.size(); ++at) {
            if (at < text.size() && text[at].isLowSurrogate()) continue;
            const size_t offset = ByteOffsetAt(text, at, TextEncoding::Utf8);
            QCOMPARE(offset, size_t(text.left(at).toUtf8().size()));
            QCOMPARE(PositionOfByte(text, offset, TextEncoding::Utf8), at);
        }
        QCOMPARE(ByteOffsetAt(text, text.size() + 5, TextEncoding::Utf8), utf8.size());
        QCOMPARE(PositionOfByte(text, utf8.size() + 5, TextEncoding::Utf8), text.size());
    }

    void aByteInsideACharacterBelongsToIt() {
        const QString text = QString::fromUtf8("a🎉b");
        for (size_t offset = 1; offset <= 4; ++offset)
            QCOMPARE(PositionOfByte(text, offset, TextEncoding::Utf8), qsizetype(1));
        QCOMPARE(PositionOfByte(text, 5, TextEncoding::Utf8), qsizetype(3));
    }

    // QString::toUtf8 writes a lone surrogate as "?": one byte.
    void aLoneSurrogateTakesOneByte() {
        QString text("a");
        text += QChar(0xD83C);
        text += "b";
        QCOMPARE(FromQt(text, TextEncoding::Utf8), std::string("a?b"));
        QCOMPARE(ByteOffsetAt(text, 2, TextEncoding::Utf8), size_t(2));
        QCOMPARE(PositionOfByte(text, 2, TextEncoding::Utf8), qsizetype(2));
    }

    void codePage1250CountsACharacterAByte() {
        const QString text = QString::fromUtf8("žluťoučký kůň");
        QCOMPARE(FromQt(text, TextEncoding::Cp1250).size(), size_t(text.size()));
        for (qsizetype at = 0; at <= text.size(); ++at) {
            QCOMPARE(ByteOffsetAt(text, at, TextEncoding::Cp1250), size_t(at));
            QCOMPARE(PositionOfByte(text, size_t(at), TextEncoding::Cp1250), at);
        }
    }
};

QTEST_MAIN(TextOffsetsTest)
#include "TextOffsetsTest.moc"
