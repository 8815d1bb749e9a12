/*
 * Checks TIniFile against real files: which texts count as a number, what falls back to the
 * default, and which bytes are on disk after a write. Before each test or data row, init() makes a
 * new temporary folder and sets m_path inside it. A test then puts its starting bytes there with
 * WriteFileAtomically, works through TIniFile, and compares the result with ReadWholeFile or a
 * second TIniFile. Refused writes go through ExpectWriteRefused. The last tests cover failures,
 * things that are not files, and size limits.
 */
#include "FileSizeLimit.h"
#include "platform/files/IniFile.h"
#include "platform/files/SafeFile.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the rows
// of its namesake. ExpectWriteRefused is an ordinary private method, so it is not run as a test.
class IniFileTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    // init() sets the path but creates no file, so a test that writes nothing first starts without
    // one.
    QString m_path;

    // Tries to change povtor to 10 and checks the start of the error text. With the default empty
    // reason, only the part up to the path and colon is fixed and the system's own words may
    // follow.
    void ExpectWriteRefused(TIniFile& ini, const QString& reason = {})
    {
        const QString error = ErrorOf([&] { ini.WriteInteger("MP", "povtor", 10); });
        QVERIFY2(error.startsWith("Не удаётся записать в " + m_path + ": " + reason), qPrintable(error));
    }

private slots:
    void init()
    {
        // Assigning the new folder destroys the old QTemporaryDir, which removes its directory, so
        // no row sees files left by the row before.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        m_path = m_folder->filePath("mpsett.ini");
    }

    void readsIntegers_data()
    {
        QTest::addColumn<QByteArray>("contents"); // a null array: no file at all
        QTest::addColumn<int>("expected");        // read as MP/povtor with the default 42
        QTest::newRow("missing file") << QByteArray() << 42;
        // Empty but not null, so readsIntegers() does write a file here, one of zero bytes.
        QTest::newRow("empty file") << QByteArray("") << 42;
        QTest::newRow("missing key") << QByteArray("[MP]\r\nrandom=1\r\n") << 42;
        QTest::newRow("key of another section") << QByteArray("[Form]\r\npovtor=1\r\n[MP]\r\n") << 42;
        QTest::newRow("key before any section") << QByteArray("povtor=1\r\n[MP]\r\n") << 42;
        QTest::newRow("decimal") << QByteArray("[MP]\r\npovtor=2\r\n") << 2;
        QTest::newRow("negative") << QByteArray("[MP]\r\npovtor=-1\r\n") << -1;
        QTest::newRow("plus sign") << QByteArray("[MP]\r\npovtor=+7\r\n") << 7;
        QTest::newRow("0x hex") << QByteArray("[MP]\r\npovtor=0x10\r\n") << 16;
        QTest::newRow("0X hex, upper digits") << QByteArray("[MP]\r\npovtor=0X1F\r\n") << 31;
        QTest::newRow("$ hex") << QByteArray("[MP]\r\npovtor=$10\r\n") << 16;
        // Hex is taken as a 32-bit pattern: $FFFFFFFF sets all bits and reads as -1. Decimal has
        // to fit a signed int, so 2147483648 gives the default further down, and so does
        // $100000000, which needs 33 bits.
        QTest::newRow("$ hex, all 32 bits") << QByteArray("[MP]\r\npovtor=$FFFFFFFF\r\n") << -1;
        QTest::newRow("0x hex, lower digits") << QByteArray("[MP]\r\npovtor=0xff\r\n") << 255;
        QTest::newRow("$ hex, lower digits") << QByteArray("[MP]\r\npovtor=$ff\r\n") << 255;
        QTest::newRow("blanks around everything") << QByteArray(" [ mp ] \r\n\t povtor = 7 \r\n") << 7;
        QTest::newRow("names in other case") << QByteArray("[mP]\r\nPOVTOR=10\r\n") << 10;
        QTest::newRow("LF line ends") << QByteArray("[MP]\npovtor=3\n") << 3;
        QTest::newRow("CR line ends") << QByteArray("[MP]\rpovtor=3\r") << 3;
        QTest::newRow("no final line end") << QByteArray("[MP]\r\npovtor=3") << 3;
        // The first key wins. Writing follows the same rule (see "only the first of two keys"), so
        // a value just written is the one read back.
        QTest::newRow("first of two keys") << QByteArray("[MP]\r\npovtor=1\r\npovtor=2\r\n") << 1;
        QTest::newRow("comments are no keys") << QByteArray("[MP]\r\n;povtor=1\r\n#povtor=2\r\n") << 42;
        QTest::newRow("largest") << QByteArray("[MP]\r\npovtor=2147483647\r\n") << 2147483647;
        // The row's type must match the int column exactly. 2147483648 does not fit an int, so the
        // negated literal would have a wider type without the cast.
        QTest::newRow("smallest") << QByteArray("[MP]\r\npovtor=-2147483648\r\n") << int(-2147483648LL);
        QTest::newRow("word") << QByteArray("[MP]\r\npovtor=yes\r\n") << 42;
        QTest::newRow("empty value") << QByteArray("[MP]\r\npovtor=\r\n") << 42;
        QTest::newRow("trailing garbage") << QByteArray("[MP]\r\npovtor=12abc\r\n") << 42;
        QTest::newRow("blank inside") << QByteArray("[MP]\r\npovtor=1 2\r\n") << 42;
        QTest::newRow("prefix only") << QByteArray("[MP]\r\npovtor=0x\r\n") << 42;
        QTest::newRow("decimal overflow") << QByteArray("[MP]\r\npovtor=2147483648\r\n") << 42;
        QTest::newRow("far overflow") << QByteArray("[MP]\r\npovtor=99999999999999999999\r\n") << 42;
        QTest::newRow("hex overflow") << QByteArray("[MP]\r\npovtor=$100000000\r\n") << 42;
        // The length is given because a plain C string would end at the first zero byte, which
        // here is the very first one.
        QTest::newRow("binary garbage") << QByteArray("\0\xff\xfe[MP\0]\npovtor\0=5\n", 20) << 42;
    }

    void readsIntegers()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, expected);
        if (!contents.isNull())
            WriteFileAtomically(m_path, contents);
        // No row has 42 in its contents, so an expected 42 means that the default came back.
        QCOMPARE(TIniFile(m_path).ReadInteger("MP", "povtor", 42), expected);
    }

    // Zero is false and any other integer tested is true. In the number rows the default is the
    // opposite of the expected result, so returning the default would fail them. "yes" is no
    // number, so it is tried with both defaults.
    void readsBooleansAsIntegers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("0") << QByteArray("0") << true << false;
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("2") << QByteArray("2") << false << true;
        QTest::newRow("-1") << QByteArray("-1") << false << true;
        QTest::newRow("yes gives default false") << QByteArray("yes") << false << false;
        QTest::newRow("yes gives default true") << QByteArray("yes") << true << true;
    }

    void readsBooleansAsIntegers()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        WriteFileAtomically(m_path, "[MP]\r\nrandom=" + value + "\r\n");
        QCOMPARE(TIniFile(m_path).ReadBool("MP", "random", defaultValue), expected);
    }

    // With no file at the start, sections and keys appear in the order of the writes, with CRLF
    // line ends, booleans as 0 or 1 and no empty line between sections.
    void firstRunWritesAWindowsProfile()
    {
        TIniFile ini(m_path);
        ini.WriteInteger("Form", "left", 0);
        ini.WriteInteger("Form", "top", 0);
        ini.WriteBool("MP", "random", false);
        ini.WriteInteger("MP", "povtor", 0);
        ini.WriteBool("MP", "list", false);
        ini.WriteBool("MP", "autoplay", false);
        QCOMPARE(ReadWholeFile(m_path),
                 QByteArray("[Form]\r\nleft=0\r\ntop=0\r\n[MP]\r\nrandom=0\r\npovtor=0\r\nlist=0\r\nautoplay=0\r\n"));
    }

    void writesKeepEverythingElse_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("after");

        const QByteArray foreign = "; written by hand\r\n"
                                   "[Form]\r\n"
                                   "  Left = 100  \r\n"
                                   "colour=red\r\n"
                                   "# the position\r\n"
                                   "\r\n"
                                   "[MP]\r\n"
                                   "povtor=1\r\n";
        // Section and key match without regard to case. The file's own spelling "Left" stays,
        // while the blanks around the key and value of the rewritten line go.
        QTest::newRow("replaced in place, spelling kept") << foreign << QStringLiteral("FORM") << QStringLiteral("left") << -5
            << QByteArray("; written by hand\r\n[Form]\r\nLeft=-5\r\ncolour=red\r\n# the position\r\n\r\n[MP]\r\npovtor=1\r\n");
        // The new key goes right after colour=red, the last key of the section, and not after the
        // comment and empty line that follow it.
        QTest::newRow("appended after the section's last key") << foreign << QStringLiteral("Form") << QStringLiteral("top") << 7
            << QByteArray("; written by hand\r\n[Form]\r\n  Left = 100  \r\ncolour=red\r\ntop=7\r\n# the position\r\n\r\n[MP]\r\npovtor=1\r\n");
        QTest::newRow("appended to the last section") << foreign << QStringLiteral("MP") << QStringLiteral("list") << 1
            << foreign + "list=1\r\n";
        QTest::newRow("section appended") << QByteArray("[Form]\r\nleft=1\r\n") << QStringLiteral("MP") << QStringLiteral("povtor") << 10
            << QByteArray("[Form]\r\nleft=1\r\n[MP]\r\npovtor=10\r\n");
        QTest::newRow("empty section gets its first key") << QByteArray("[Form]\r\n[MP]\r\n") << QStringLiteral("Form") << QStringLiteral("top") << 3
            << QByteArray("[Form]\r\ntop=3\r\n[MP]\r\n");
        QTest::newRow("only the first of two keys") << QByteArray("[MP]\npovtor=1\npovtor=2\n") << QStringLiteral("MP") << QStringLiteral("povtor") << 5
            << QByteArray("[MP]\npovtor=5\npovtor=2\n");
        QTest::newRow("LF file stays LF") << QByteArray("[Form]\nleft=1\n") << QStringLiteral("MP") << QStringLiteral("list") << 0
            << QByteArray("[Form]\nleft=1\n[MP]\nlist=0\n");
        // The first line ends in LF, so top=2 gets LF too, although the line just above it ends in
        // CRLF.
        QTest::newRow("mixed ends kept, new lines like the first")
            << QByteArray("[Form]\nleft=1\r\n[MP]\r\n") << QStringLiteral("Form") << QStringLiteral("top") << 2
            << QByteArray("[Form]\nleft=1\r\ntop=2\n[MP]\r\n");
        // The first line end is CR, but the line after the insertion is a bare LF. "top=2" with CR
        // in front of that LF would read as one CRLF and swallow the empty line, so the new line
        // gets CRLF and the LF stays a line of its own.
        QTest::newRow("CR file: a new line before an empty line keeps it")
            << QByteArray("[Form]\rleft=1\r\n\n[MP]\r") << QStringLiteral("Form") << QStringLiteral("top") << 2
            << QByteArray("[Form]\rleft=1\r\ntop=2\r\n\n[MP]\r");
        // left=1 must first get a line end, or the new key would be glued to its value as
        // "left=1top=2".
        QTest::newRow("last line without line end") << QByteArray("[Form]\nleft=1") << QStringLiteral("Form") << QStringLiteral("top") << 2
            << QByteArray("[Form]\nleft=1\ntop=2\n");
        // The lengths keep the zero byte: 11 bytes of garbage, then 5 for "[MP]" and 9 for
        // "povtor=1" with their line ends, 25 in all.
        QTest::newRow("garbage kept") << QByteArray("\0\xff garbage\n", 11) << QStringLiteral("MP") << QStringLiteral("povtor") << 1
            << QByteArray("\0\xff garbage\n[MP]\npovtor=1\n", 25);
    }

    void writesKeepEverythingElse()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, value);
        QFETCH(QByteArray, after);
        WriteFileAtomically(m_path, before);
        TIniFile ini(m_path);
        ini.WriteInteger(section, key, value);
        QCOMPARE(ReadWholeFile(m_path), after);
        // Both the object that wrote and one newly opened from the disk must give the new value.
        QCOMPARE(ini.ReadInteger(section, key, 42), value);
        QCOMPARE(TIniFile(m_path).ReadInteger(section, key, 42), value);
    }

    void failedWriteLeavesTheOldFileWhole()
    {
        const QByteArray old = "[MP]\r\npovtor=1\r\n";
        WriteFileAtomically(m_path, old);
        TIniFile ini(m_path);
        {
            // The old file has 16 bytes and povtor=10 needs 17, so the write fails on its last
            // byte. The block ends the limit's lifetime before the checks below.
            const FileSizeLimit diskFull(old.size());
            ExpectWriteRefused(ini);
        }
        QCOMPARE(ReadWholeFile(m_path), old);
        // The failed value must not stay in the object either: it still reads 1, not 10.
        QCOMPARE(ini.ReadInteger("MP", "povtor", 42), 1);
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // would be found.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mpsett.ini"});
    }

    // What stands in the file's place is no file: it reads as empty, and the refusal says why.
    void folderOrFifoInPlaceReadsEmptyAndIsNotReplaced_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << true << qt_error_string(EISDIR);
        QTest::newRow("fifo") << false << QStringLiteral("это не обычный файл");
    }

    void folderOrFifoInPlaceReadsEmptyAndIsNotReplaced()
    {
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        if (folder)
            QVERIFY(QDir().mkdir(m_path));
        else
            QCOMPARE(mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
        TIniFile ini(m_path);
        // Nothing has the FIFO open for writing, so a blocking open for reading would hang the
        // test here.
        QCOMPARE(ini.ReadInteger("MP", "povtor", 42), 42);
        ExpectWriteRefused(ini, reason);
        QCOMPARE(QFileInfo(m_path).isDir(), folder);
        // isDir() is false for a FIFO and for a regular file alike. This check is what notices a
        // FIFO replaced by a file, which a rename onto it would do.
        QVERIFY(!QFileInfo(m_path).isFile());
    }

    // A text value is a path, at most 4095 bytes: one longer is neither read nor written (its key
    // keeps what it held), so that no value written can make the file too big to be read.
    void textValuesAreNoLongerThanAPath_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("taken");

        QTest::newRow("the longest path") << 4095 << true;
        QTest::newRow("one byte more") << 4096 << false;
        QTest::newRow("a MiB") << (1 << 20) << false;
    }

    void textValuesAreNoLongerThanAPath()
    {
        QFETCH(int, length);
        QFETCH(bool, taken);
        // The text is ASCII, so characters equal bytes: one slash and length - 1 letters, for
        // example 1 + 4094 = 4095.
        const QString text = "/" + QString(length - 1, u'd');

        WriteFileAtomically(m_path, "[Brovex]\r\nfolder=/music\r\n");
        TIniFile ini(m_path);
        // Both values go in one call: a folder that is too long is left out, yet volume must still
        // be written.
        ini.WriteValues({{"Brovex", "folder", text}, {"Brovex", "volume", 5}});
        QCOMPARE(TIniFile(m_path).ReadString("Brovex", "folder", "none"), taken ? text : QStringLiteral("/music"));
        QCOMPARE(TIniFile(m_path).ReadInteger("Brovex", "volume", 0), 5);

        // Puts the text into the file without TIniFile, so that the limit on reading is tested
        // apart from the one on writing.
        WriteFileAtomically(m_path, "[Brovex]\r\nfolder=" + text.toUtf8() + "\r\n");
        QCOMPARE(TIniFile(m_path).ReadString("Brovex", "folder", "none"), taken ? text : QStringLiteral("none"));
    }

    // Only the first MiB is read; writing would lose the rest, so the file is not replaced.
    void hugeFileIsReadInPartAndNotReplaced()
    {
        // The first two lines take 16 bytes and the filler is a single comment line of one MiB.
        // The cut therefore falls inside the comment: random is before it and is read, povtor is
        // after it and gives the default.
        QByteArray huge = "[MP]\r\nrandom=1\r\n" + QByteArray(1024 * 1024, ';') + "\r\npovtor=5\r\n";
        WriteFileAtomically(m_path, huge);
        TIniFile ini(m_path);
        QCOMPARE(ini.ReadInteger("MP", "random", 42), 1);
        QCOMPARE(ini.ReadInteger("MP", "povtor", 42), 42);
        ExpectWriteRefused(ini);
        QCOMPARE(ReadWholeFile(m_path), huge);
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a source file, not
// a header.
PLAYER_TEST_MAIN(IniFileTest)
#include "test_ini_file.moc"
