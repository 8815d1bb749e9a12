// The caption ticker: the type-out and rotation animations frame by frame, counted in characters.
#include "skin/Ticker.h"
#include "tests/support/TestMain.h"

namespace {

// Test texts write a space as "␣" so that the tables show where the spaces are.
QString Spaced(const QString& text)
{
    return QString(text).replace(u'␣', u' ');
}

// The next `count` frames of the ticker.
QStringList Frames(TQuarn& ticker, int count)
{
    QStringList frames;
    for (int i = 0; i < count; ++i)
        frames.append(NextTickerFrame(ticker));
    return frames;
}

} // namespace

class TickerTest : public QObject {
    Q_OBJECT

private slots:
    void typesOutNameThenStartsAgain();
    void rotatesRightAndWrapsAround();
    void idleTextCycle();
    void emptyNameTypesOutFourSpaces();
    void unassignedTickerGivesEmptyFrames();
    void typesOutWholeCharacters_data();
    void typesOutWholeCharacters();
};

void TickerTest::typesOutNameThenStartsAgain()
{
    TQuarn ticker {1, Spaced("␣ABC␣␣␣"), EffectTypeOut};
    const QStringList expectedFrames {"", "␣", "␣A", "␣AB", "␣ABC", "␣ABC␣", "␣ABC␣␣", "␣ABC␣␣␣", "␣", "␣A"};
    const QList<int> expectedSteps {2, 3, 4, 5, 6, 7, 8, 2, 3, 4};
    for (int frame = 0; frame < expectedFrames.size(); ++frame) {
        QCOMPARE(NextTickerFrame(ticker), Spaced(expectedFrames[frame]));
        QCOMPARE(ticker.Step, expectedSteps[frame]);
    }
    QCOMPARE(ticker.Text, Spaced("␣ABC␣␣␣"));
    QCOMPARE(ticker.Effect, EffectTypeOut);
}

void TickerTest::rotatesRightAndWrapsAround()
{
    TQuarn ticker {1, "WXYZ", EffectRotate};
    QCOMPARE(Frames(ticker, 7), (QStringList {"WXYZ", "ZWXY", "YZWX", "XYZW", "WXYZ", "ZWXY", "YZWX"}));
    QCOMPARE(ticker.Step, 4);
}

void TickerTest::idleTextCycle()
{
    const QString idle = IdleTickerText();
    QCOMPARE(idle, " Brovex Player (regisry version)" + QString(29, u' '));
    QCOMPARE(idle.size(), 61);

    TQuarn ticker {1, idle, EffectRotate};
    const QStringList frames = Frames(ticker, 62 + 61);
    QCOMPARE(frames[0], idle);
    // The words drift right one place per frame while the trailing spaces come to the front.
    QCOMPARE(frames[1], " " + idle.chopped(1));
    QCOMPARE(frames[29], QString(29, u' ') + " Brovex Player (regisry version)");
    // Then the end of the words wraps round to the front.
    QCOMPARE(frames[30], ")" + QString(29, u' ') + " Brovex Player (regisry version");
    QCOMPARE(frames[61], idle);
    // From here on the cycle repeats every 61 frames, the start frame not included.
    for (int frame = 62; frame < frames.size(); ++frame)
        QCOMPARE(frames[frame], frames[frame - 61]);
}

void TickerTest::emptyNameTypesOutFourSpaces()
{
    TQuarn ticker {1, Spaced("␣␣␣␣"), EffectTypeOut};
    QCOMPARE(Frames(ticker, 7), (QStringList {"", " ", "  ", "   ", "    ", " ", "  "}));
}

void TickerTest::unassignedTickerGivesEmptyFrames()
{
    TQuarn ticker;
    QCOMPARE(Frames(ticker, 5), QStringList(5, QString()));
}

void TickerTest::typesOutWholeCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("frames"); // after the empty frame and the leading space

    QTest::newRow("Cyrillic") << QStringLiteral("Ёжик") << QStringList {"Ё", "Ёж", "Ёжи", "Ёжик"};
    QTest::newRow("emoji of two code units") << QStringLiteral("a😀b") << QStringList {"a", "a😀", "a😀b"};
    QTest::newRow("letter with a combining accent")
        << QStringLiteral("и\u0306з") << QStringList {"и\u0306", "и\u0306з"};
}

void TickerTest::typesOutWholeCharacters()
{
    QFETCH(QString, name);
    QFETCH(QStringList, frames);

    TQuarn ticker {1, " " + name + "   ", EffectTypeOut};
    QStringList expected {"", " "};
    for (const QString& frame : frames)
        expected.append(" " + frame);
    // The whole text with its three trailing spaces, then the cycle starts again.
    expected += QStringList {" " + name + " ", " " + name + "  ", " " + name + "   ", " "};
    QCOMPARE(Frames(ticker, expected.size()), expected);
}

PLAYER_TEST_MAIN(TickerTest)
#include "test_ticker.moc"
