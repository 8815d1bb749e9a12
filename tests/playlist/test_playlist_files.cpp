// Playlist files: the reader against fixture files on disk, the writer, and the save button.
#include "FileSizeLimit.h"
#include "platform/core/NativePath.h"
#include "platform/files/SafeFile.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowInput.h"

#include <QDir>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class PlaylistFilesTest : public QObject {
    Q_OBJECT

private:
    // The playlists' folder, holding the files their lines name.
    QTemporaryDir m_folder;
    QString m_base; // the folder with its trailing "/"

    // The playlist list.m3u in the folder, with these bytes.
    QString Playlist(const QByteArray& contents)
    {
        const QString path = m_base + "list.m3u";
        WriteFileAtomically(path, contents);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_base = m_folder.path() + '/';
        for (const char* name : {"song.mp3", "Other.WAV", " #hash.mp3", ".hidden.mp3", "Песня.mp3",
                                 "bad\xff name.mp3", "\xF0\x9F\x8E\xB5.mp3", "\xEF\xBB\xBFmarked.mp3"})
            WriteFileAtomically(m_base + PathFromNative(name), "media");
        QVERIFY(QDir(m_base).mkpath("Album.mp3"));
        QVERIFY(QDir(m_base).mkpath("sub"));
        WriteFileAtomically(m_base + "sub/inner.mp3", "media");
        QCOMPARE(mkfifo(PathToNative(m_base + "pipe.mp3").constData(), 0600), 0);
        QVERIFY(QFile::link(m_base + "song.mp3", m_base + "link.mp3"));
        QVERIFY(QFile::link(m_base + "loop.mp3", m_base + "loop.mp3"));
        QVERIFY(QFile::link(m_base + "gone.mp3", m_base + "dangling.mp3"));
    }

    // The text in UTF-16 of the given byte order after its byte-order mark, code units as they are
    // (lone surrogates included), as Windows editors save "Unicode" text.
    static QByteArray Utf16(const QString& text, QSysInfo::Endian order)
    {
        QByteArray bytes;
        for (const QChar unit : QChar(QChar::ByteOrderMark) + text) {
            const char high = char(unit.unicode() >> 8);
            const char low = char(unit.unicode() & 0xFF);
            bytes.append(order == QSysInfo::BigEndian ? high : low).append(order == QSysInfo::BigEndian ? low : high);
        }
        return bytes;
    }

    // Qt cannot name a file that is not valid UTF-8, so the temporary folder could not remove it.
    void cleanupTestCase() { QCOMPARE(unlink(PathToNative(m_base).append("bad\xff name.mp3").constData()), 0); }

    void readerKeepsLinesNamingSomething_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("expected"); // relative to the base folder unless absolute

        const QByteArray base = PathToNative(m_base);
        QByteArray garbage = MediaFixtures::RandomBytes(20000);
        garbage.replace('\0', '\x01');

        QTest::newRow("header, information line, entry")
            << QByteArray("#EXTM3U\r\n#EXTINF:213,Artist - Title\r\nsong.mp3\r\n") << QStringList {"song.mp3"};
        QTest::newRow("relative and absolute, in order")
            << QByteArray("Other.WAV\r\n" + base + "song.mp3\r\n") << QStringList {"Other.WAV", m_base + "song.mp3"};
        QTest::newRow("missing files are dropped")
            << QByteArray("missing.mp3\r\n/no/such/folder/song.mp3\r\nsong.mp3\r\n") << QStringList {"song.mp3"};
        QTest::newRow("empty lines are dropped")
            << QByteArray("\r\n\r\nsong.mp3\r\n\r\n") << QStringList {"song.mp3"};
        QTest::newRow("blank then # is a path, not a comment")
            << QByteArray(" #hash.mp3\r\n #nothing\r\n") << QStringList {" #hash.mp3"};
        QTest::newRow("blanks are part of the name")
            << QByteArray("song.mp3 \r\n") << QStringList {};
        QTest::newRow("hidden file") << QByteArray(".hidden.mp3") << QStringList {".hidden.mp3"};
        // Only a regular file, or a link to one, is a track: "/." repeated would fill the list with
        // a folder, and a pipe would block the engine.
        QTest::newRow("folders, pipes and links that lead nowhere are dropped")
            << QByteArray("/.\r\n.\r\nAlbum.mp3\r\nsub\r\npipe.mp3\r\nloop.mp3\r\ndangling.mp3\r\nlink.mp3\r\n/.\r\n")
            << QStringList {"link.mp3"};
        QTest::newRow("wildcards matching folders and pipes only") << QByteArray("Album.*\r\nPIPE.*\r\nloo?.mp3\r\nsu*\r\n")
                                                                   << QStringList {};
        QTest::newRow("relative line into a subfolder") << QByteArray("sub/inner.mp3") << QStringList {"sub/inner.mp3"};
        QTest::newRow("Windows separators in relative lines")
            << QByteArray("sub\\inner.mp3\r\n") << QStringList {"sub/inner.mp3"};

        // A wildcard line is kept as written when anything in its one folder matches.
        QTest::newRow("wildcard matching") << QByteArray("*.mp3\r\nSONG.MP?\r\nsub/*.MP3\r\n")
                                           << QStringList {"*.mp3", "SONG.MP?", "sub/*.MP3"};
        QTest::newRow("wildcard matching nothing") << QByteArray("*.ogg\r\n") << QStringList {};
        QTest::newRow("wildcards search one folder, never a tree")
            << QByteArray("*/inner.mp3\r\n") << QStringList {};

        QTest::newRow("CR LF") << QByteArray("#EXTM3U\r\nsong.mp3\r\n\r\nOther.WAV\r\n")
                               << QStringList {"song.mp3", "Other.WAV"};
        QTest::newRow("lone CR") << QByteArray("#EXTM3U\rsong.mp3\r\rOther.WAV\r")
                                 << QStringList {"song.mp3", "Other.WAV"};
        QTest::newRow("lone LF") << QByteArray("#EXTM3U\nsong.mp3\n\nOther.WAV")
                                 << QStringList {"song.mp3", "Other.WAV"};
        QTest::newRow("LF CR is two line ends") << QByteArray("song.mp3\n\rOther.WAV")
                                                << QStringList {"song.mp3", "Other.WAV"};

        QTest::newRow("a NUL byte ends the text")
            << QByteArray("song.mp3\r\nOther.WAV" + QByteArray(1, '\0') + "\r\nsub/inner.mp3\r\n") << QStringList {"song.mp3", "Other.WAV"};
        QTest::newRow("UTF-8 byte-order mark before a comment")
            << QByteArray("\xEF\xBB\xBF#EXTM3U\r\nsong.mp3\r\n") << QStringList {"song.mp3"};
        QTest::newRow("UTF-8 byte-order mark before an entry")
            << QByteArray("\xEF\xBB\xBFsong.mp3\r\n") << QStringList {"song.mp3"};
        QTest::newRow("byte-order mark further down is part of the name")
            << QByteArray("song.mp3\r\n\xEF\xBB\xBFmarked.mp3\r\n")
            << QStringList {"song.mp3", QStringLiteral("\uFEFFmarked.mp3")};
        QTest::newRow("Cyrillic name") << QByteArray("Песня.mp3\r\n") << QStringList {"Песня.mp3"};

        // A text that begins with a UTF-16 byte-order mark is read as UTF-16; what does not decode
        // names nothing, and the lines around it are still read.
        const QString song = QStringLiteral("song.mp3");
        const QString listed = QStringLiteral("#EXTM3U\r\nПесня.mp3\r\n%1\r\nOther.WAV").arg(song);
        QTest::newRow("UTF-16 LE") << Utf16(listed, QSysInfo::LittleEndian)
                                   << QStringList {"Песня.mp3", "song.mp3", "Other.WAV"};
        QTest::newRow("UTF-16 BE") << Utf16(listed, QSysInfo::BigEndian)
                                   << QStringList {"Песня.mp3", "song.mp3", "Other.WAV"};
        QTest::newRow("UTF-16, lone CR and LF") << Utf16("song.mp3\rOther.WAV\n\nsub\\inner.mp3", QSysInfo::LittleEndian)
                                                << QStringList {"song.mp3", "Other.WAV", "sub/inner.mp3"};
        QTest::newRow("UTF-16, a byte-order mark and nothing else") << QByteArray("\xFF\xFE") << QStringList {};
        QTest::newRow("UTF-16 BE, a byte-order mark and nothing else") << QByteArray("\xFE\xFF") << QStringList {};
        QTest::newRow("UTF-16, odd number of bytes")
            << QByteArray(Utf16("song.mp3\r\nOther.WAV", QSysInfo::LittleEndian) + 'x')
            << QStringList {"song.mp3", "Other.WAV"};
        const QChar high(0xD83C);
        const QChar low(0xDFB5);
        QTest::newRow("UTF-16, lone surrogates")
            << Utf16(QString(high) + "song.mp3\r\nsong.mp3\r\n" + low + ".mp3\r\nsong" + low + "mp3\r\nOther.WAV\r\n" + high,
                     QSysInfo::BigEndian)
            << QStringList {"song.mp3", "Other.WAV"};
        QTest::newRow("UTF-16, a character beyond the first 65,536")
            << Utf16(QString(high) + low + ".mp3", QSysInfo::LittleEndian) << QStringList {"\U0001F3B5.mp3"};
        // Read in pieces of 64 KiB: the mark and 32,766 code units fill the first piece but for the
        // surrogate pair's second half.
        QTest::newRow("UTF-16, a surrogate pair split between two pieces")
            << Utf16("#" + QString(32763, 'x') + "\r\n" + high + low + ".mp3\r\nsong.mp3", QSysInfo::LittleEndian)
            << QStringList {"\U0001F3B5.mp3", "song.mp3"};
        QTest::newRow("UTF-16, a NUL character ends the text")
            << Utf16(QStringLiteral("song.mp3\r\n") + QChar(0) + "Other.WAV", QSysInfo::LittleEndian)
            << QStringList {"song.mp3"};
        QTest::newRow("UTF-16 marks not at the start are bytes of a name")
            << QByteArray("song.mp3\r\n\xFF\xFEOther.WAV\r\n") << QStringList {"song.mp3"};
        QTest::newRow("name that is not UTF-8, kept byte for byte")
            << QByteArray("bad\xff name.mp3\r\n") << QStringList {PathFromNative("bad\xff name.mp3")};

        QTest::newRow("line of megabytes between entries")
            << QByteArray("song.mp3\r\n" + QByteArray(3 << 20, 'x') + "\r\nOther.WAV\r\n")
            << QStringList {"song.mp3", "Other.WAV"};
        QTest::newRow("binary garbage around an entry")
            << QByteArray(garbage + "\r\nsong.mp3\r\n" + garbage) << QStringList {"song.mp3"};
        QTest::newRow("empty file") << QByteArray() << QStringList {};
    }

    void readerKeepsLinesNamingSomething()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, expected);
        for (QString& entry : expected) {
            if (!entry.startsWith('/'))
                entry.prepend(m_base);
        }
        WindowFixture fixture;
        fixture.window->LoadPlaylistFile(Playlist(contents), m_base);
        QCOMPARE(fixture.window->ListBox3->Items(), expected);
        // The reader fills the staging list only.
        QCOMPARE(fixture.window->ListBox1->Count(), 0);
        QCOMPARE(fixture.window->ListBox2->Count(), 0);
    }

    void filesReadInARowAccumulate()
    {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        window.LoadPlaylistFile(Playlist("song.mp3\r\n"), m_base);
        window.LoadPlaylistFile(Playlist("Other.WAV\r\nsong.mp3\r\n"), m_base);
        QCOMPARE(window.ListBox3->Items(), QStringList({m_base + "song.mp3", m_base + "Other.WAV", m_base + "song.mp3"}));

        window.MoveStagedEntriesToPlaylist();
        QCOMPARE(window.ListBox1->Items(), QStringList({m_base + "song.mp3", m_base + "Other.WAV", m_base + "song.mp3"}));
        QCOMPARE(window.ListBox2->Items(), QStringList({"song.mp3", "Other.WAV", "song.mp3"}));
        QCOMPARE(window.ListBox3->Count(), 0);
    }

    void unreadableFileIsAnErrorNamingIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "no-such-list.m3u";
        QTest::newRow("a folder") << "Album.mp3";
    }

    void unreadableFileIsAnErrorNamingIt()
    {
        QFETCH(QString, name);
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        window.LoadPlaylistFile(Playlist("song.mp3\r\n"), m_base);
        const QString error = ErrorOf([&] { window.LoadPlaylistFile(m_base + name, m_base); });
        QVERIFY2(error.contains(m_base + name), qPrintable(error));
        QCOMPARE(window.ListBox3->Items(), QStringList {m_base + "song.mp3"});
    }

    // Every entry followed by CR LF, the bytes of each path exactly; reading the file back gives
    // the same playlist. An .m3u8 playlist is the same format.
    void writerWritesEveryEntryWithCrLf_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("m3u") << "saved.m3u";
        QTest::newRow("m3u8") << "saved.m3u8";
    }

    void writerWritesEveryEntryWithCrLf()
    {
        QFETCH(QString, name);
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        const QStringList entries {m_base + "song.mp3", m_base + "Песня.mp3", m_base + PathFromNative("bad\xff name.mp3"),
                                   m_base + "song.mp3"};
        window.ListBox1->AddItems(entries);
        const QString saved = m_base + name;
        window.SavePlaylistFile(saved);

        const QByteArray base = PathToNative(m_base);
        QCOMPARE(ReadWholeFile(saved), QByteArray(base + "song.mp3\r\n" + base + "Песня.mp3\r\n" + base
                                                  + "bad\xff name.mp3\r\n" + base + "song.mp3\r\n"));
        window.LoadPlaylistFile(saved, QStringLiteral("/elsewhere/"));
        QCOMPARE(window.ListBox3->Items(), entries);
    }

    // A name holding a line break (or a NUL byte, which ends the text) cannot be one playlist line:
    // written as it is, it would become other lines, entries that were never in the list. It is
    // left out with a word, and every neighbour is written; the last-run playlist the same.
    void writerLeavesOutNamesThatCannotBeOneLine_data()
    {
        QTest::addColumn<QString>("lineBreak");
        QTest::newRow("LF") << "\n";
        QTest::newRow("CR") << "\r";
        QTest::newRow("CR LF") << "\r\n";
        QTest::newRow("NUL") << QString(QChar(0));
    }

    void writerLeavesOutNamesThatCannotBeOneLine()
    {
        QFETCH(QString, lineBreak);
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        // Each broken name's second half names a file that is there.
        const QString broken = m_base + "first" + lineBreak + m_base + "Other.WAV";
        const QStringList neighbours {m_base + "song.mp3", m_base + "Песня.mp3", m_base + ".hidden.mp3"};
        window.ListBox1->AddItems({neighbours[0], broken, neighbours[1], broken + lineBreak, neighbours[2], lineBreak});
        const QString saved = m_base + "broken names.m3u";
        fixture.dialogs.SaveAnswers = {saved};
        window.Image7Click();

        const QByteArray base = PathToNative(m_base);
        QCOMPARE(ReadWholeFile(saved), base + "song.mp3\r\n" + base + "Песня.mp3\r\n" + base + ".hidden.mp3\r\n");
        QCOMPARE(fixture.dialogs.Errors.size(), 1);
        QVERIFY2(fixture.dialogs.Errors[0].startsWith("3 записей не попали в " + saved), qPrintable(fixture.dialogs.Errors[0]));
        window.LoadPlaylistFile(saved, m_base);
        QCOMPARE(window.ListBox3->Items(), neighbours);

        window.FormClose();
        QCOMPARE(fixture.dialogs.Errors.size(), 2);
        QVERIFY2(fixture.dialogs.Errors[1].startsWith("3 записей не попали в " + fixture.SettingsFolder() + "/mptemp.m3u"),
                 qPrintable(fixture.dialogs.Errors[1]));
        QCOMPARE(ReadWholeFile(fixture.SettingsFolder() + "/mptemp.m3u"), ReadWholeFile(saved));
    }

    void writerWritesEmptyPlaylistAsEmptyFile()
    {
        WindowFixture fixture;
        const QString saved = m_base + "empty.m3u";
        WriteFileAtomically(saved, "old contents\r\n");
        fixture.window->SavePlaylistFile(saved);
        QCOMPARE(ReadWholeFile(saved), QByteArray());
    }

    // The save button: the dialog's settings, a cancel or an empty name writes nothing, and the
    // name chosen last is offered again.
    void saveButtonWritesTheChosenFile()
    {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        AddEntries(window, {m_base + "song.mp3"});
        window.ListBox1->SetItemIndex(0);
        const QString saved = m_base + "chosen.m3u";
        fixture.dialogs.SaveAnswers = {std::nullopt, QString(), saved, std::nullopt};

        window.Image7Click(); // cancelled
        window.Image7Click(); // empty name
        QVERIFY(!QFile::exists(saved));
        window.Image7Click();
        QCOMPARE(ReadWholeFile(saved), PathToNative(m_base) + "song.mp3\r\n");
        window.Image7Click();

        const FileDialogRequest& request = fixture.dialogs.SaveRequests.first();
        QCOMPARE(request.Title, QStringLiteral("сохранить плей лист"));
        QCOMPARE(request.Filter, QStringLiteral("плей лист|*.m3u;*.m3u8"));
        QCOMPARE(request.DefaultExt, QStringLiteral("*.m3u"));
        QCOMPARE(fixture.dialogs.SaveRequests.last().InitialFileName, saved);
        QCOMPARE(window.ListBox1->Items(), QStringList {m_base + "song.mp3"});
        QCOMPARE(window.ListBox1->ItemIndex(), 0);
    }

    // A save that fails half-way (a full disk) is shown in the error box and leaves the old file
    // as it was.
    void failedSaveKeepsTheOldFile()
    {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        const QString saved = m_base + "kept.m3u";
        WriteFileAtomically(saved, "old entry\r\n");
        QStringList entries;
        for (int i = 0; i < 2000; ++i)
            entries.append(m_base + QString("track %1.mp3").arg(i));
        window.ListBox1->AddItems(entries);
        fixture.dialogs.SaveAnswers = {saved};
        {
            FileSizeLimit fullDisk(4096);
            QTest::mouseClick(window.Image7, Qt::LeftButton);
        }
        QCOMPARE(fixture.dialogs.Errors.size(), 1);
        QVERIFY2(fixture.dialogs.Errors.first().contains(saved), qPrintable(fixture.dialogs.Errors.first()));
        QCOMPARE(ReadWholeFile(saved), QByteArray("old entry\r\n"));
        QCOMPARE(QDir(m_base).entryList(QDir::Files | QDir::Hidden).filter(".tmp"), QStringList {});
    }
};

PLAYER_TEST_MAIN(PlaylistFilesTest)
#include "test_playlist_files.moc"
