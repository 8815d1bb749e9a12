// Adding tracks: opening and adding files through the (fake) dialogs, adding a folder of real
// files, and dropping files on the window with real Qt drop events.
#include "platform/core/NativePath.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowInput.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

void Fill(TForm1& window, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(QStringLiteral("/old/%1.mp3").arg(i));
    AddEntries(window, paths);
}

// Both views hold the same entries, line i of ListBox2 being the name of line i of ListBox1, and
// the staging list is empty.
void VerifyViewsParallel(const TForm1& window)
{
    QCOMPARE(window.ListBox2->Count(), window.ListBox1->Count());
    for (int i = 0; i < window.ListBox1->Count(); ++i) {
        const QString path = window.ListBox1->Item(i);
        QCOMPARE(window.ListBox2->Item(i), path.mid(path.lastIndexOf('/') + 1));
    }
    QCOMPARE(window.ListBox3->Count(), 0);
}

// The text in UTF-16 after its byte-order mark, as Windows editors save "Unicode" text.
QByteArray Utf16(const QString& text, QStringConverter::Encoding order)
{
    return QStringEncoder(order, QStringConverter::Flag::WriteBom).encode(text);
}

} // namespace

class AddTracksTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_chosen;  // a folder of files chosen in the dialogs, with its trailing "/"
    QString m_scanned; // a folder to add, deep enough that its paths pass 260 characters

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_chosen = m_root.path() + "/chosen/";
        MediaFixtures::WriteFileAt(m_chosen + "x.mp3", "media");
        MediaFixtures::WriteFileAt(m_chosen + "sub/y.wav", "media");
        MediaFixtures::WriteFileAt(m_chosen + "list.m3u", "#EXTM3U\r\nx.mp3\r\nsub\\y.wav\r\nmissing.mp3\r\n");
        MediaFixtures::WriteFileAt(m_chosen + "X.M3U", "x.mp3\r\n");
        MediaFixtures::WriteFileAt(m_chosen + "playlistm3u", "sub/y.wav\r\n");
        MediaFixtures::WriteFileAt(m_chosen + "dead.m3u", "gone.mp3\r\n/no/such/file.wav\r\n");
        MediaFixtures::WriteFileAt(m_chosen + "list.m3u8", "#EXTM3U\nsub/y.wav\nx.mp3\n");
        MediaFixtures::WriteFileAt(m_chosen + "Unicode.M3U8", Utf16("x.mp3\r\n", QStringConverter::Utf16LE));
        MediaFixtures::WriteFileAt(m_chosen + "list.m3u8.txt", "x.mp3\r\n");

        const QString longName(100, QLatin1Char('f'));
        m_scanned = m_root.path() + "/" + longName + "/" + longName + "/Папка " + longName + "/";
        for (const char* name : {"b.wav", "A.MP3", "c.Mp3", "track10.mp3", "track2.mp3", ".hidden.mp3",
                                 "x.mid", "c.mpg", "clip.avi", "sound.WMA", "cd.cda", "notes.txt",
                                 "new\nline.mp3", "bad\xff name.mp3", "sub/inner.mp3", "Album.mp3/in.mp3",
                                 "q.midi", "r.RMI", "p.webm", "o.MKV", "n.mp4", "m.mka", "l.ape", "k.wv", "j.AAC", "i.m4a", "h.flac",
                                 "g.Opus", "F.oga", "e.ogg", "D.OGG", "d10.ogg", "d9.ogg", "song.flac.part",
                                 "sub/inner.flac", "Disc.flac/in.flac"})
            MediaFixtures::WriteFileAt(m_scanned + PathFromNative(name), "media");
        MediaFixtures::WriteFileAt(m_scanned + "one.m3u", "sub/inner.mp3\r\nb.wav\r\n");
        MediaFixtures::WriteFileAt(m_scanned + "Two.M3U", "x.mid\r\n");
        MediaFixtures::WriteFileAt(m_scanned + "three.m3u8", "sub/inner.flac\n");
        MediaFixtures::WriteFileAt(m_scanned + "Four.M3U8", Utf16("h.flac\r\n", QStringConverter::Utf16BE));
    }

    // Qt cannot name a file that is not valid UTF-8, so the temporary folder could not remove it.
    void cleanupTestCase() { QCOMPARE(unlink(PathToNative(m_scanned).append("bad\xff name.mp3").constData()), 0); }

    // a.mp3, list.m3u and b.wav chosen together: four entries in the dialog's order, the
    // playlist's two existing entries in its place, and entry 0 plays.
    void openingReplacesThePlaylistAndPlays()
    {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        Fill(window, 3);
        window.ListBox1->SetItemIndex(2);
        fixture.dialogs.OpenAnswers = {QStringList {m_chosen + "a.mp3", m_chosen + "list.m3u", m_chosen + "b.wav"}};
        Click(window.Im1);

        QCOMPARE(window.ListBox1->Items(), QStringList({m_chosen + "a.mp3", m_chosen + "x.mp3",
                                                        m_chosen + "sub/y.wav", m_chosen + "b.wav"}));
        VerifyViewsParallel(window);
        QCOMPARE(window.ListBox1->ItemIndex(), 0);
        QCOMPARE(window.ListBox2->ItemIndex(), 0);
        QCOMPARE(window.Label1->Caption(), QStringLiteral("Песен:\n4"));
        QCOMPARE(window.Label2->Caption(), m_chosen + "a.mp3");
        QCOMPARE(fixture.player.Calls, QStringList({"Open " + m_chosen + "a.mp3", "Play"}));

        const FileDialogRequest& request = fixture.dialogs.OpenRequests.first();
        QCOMPARE(request.Title, QStringLiteral("Этот режим НЕ добавляет папки !!!"));
        QCOMPARE(request.Filter, QStringLiteral("мп3|*.mp3|мпг фил|*.mpg|м3у плей лист|*.m3u|ави фил|*.avi|"
                                                "огг фил|*.ogg|миди фил|*.mid|ваф фил|*.wav|вма фил|*.wma|"
                                                "любые филы|*.*|другие медиа|*.cda;*.oga;*.opus;*.flac;*.m4a;*.aac;"
                                                "*.wv;*.ape;*.mka;*.mp4;*.mkv;*.webm;*.midi;*.rmi|другие плей листы|*.m3u8"));
        QCOMPARE(request.FilterIndex, 9);
        QVERIFY(request.AllowMultiSelect && request.ShowHidden && request.CreatePrompt && request.NoDereferenceLinks);
        QVERIFY(fixture.dialogs.Errors.isEmpty());
    }

    // A chosen file is a playlist when its path ends in the letters m3u, in any case, or its
    // extension is m3u8.
    void chosenPlaylistsByTheirNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("capitals") << "X.M3U" << QStringList {"x.mp3"};
        QTest::newRow("no dot") << "playlistm3u" << QStringList {"sub/y.wav"};
        QTest::newRow("m3u8") << "list.m3u8" << QStringList {"sub/y.wav", "x.mp3"};
        QTest::newRow("m3u8 in capitals, UTF-16") << "Unicode.M3U8" << QStringList {"x.mp3"};
        QTest::newRow("m3u8 not at the end") << "list.m3u8.txt" << QStringList {"list.m3u8.txt"};
        QTest::newRow("media file") << "x.mp3" << QStringList {"x.mp3"};
        QTest::newRow("typed name of a missing file") << "new.wav" << QStringList {"new.wav"};
    }

    void chosenPlaylistsByTheirNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QStringList, expected);
        for (QString& entry : expected)
            entry.prepend(m_chosen);
        WindowFixture fixture;
        fixture.dialogs.OpenAnswers = {QStringList {m_chosen + chosen}};
        Click(fixture.window->Image13);
        QCOMPARE(fixture.window->ListBox1->Items(), expected);
        VerifyViewsParallel(*fixture.window);
    }

    // Opening only a playlist whose lines all name missing files empties the playlist; the track
    // playing goes on.
    void openingDeadPlaylistEmptiesThePlaylist()
    {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        Fill(window, 3);
        window.ListBox1->SetItemIndex(1);
        window.PlayCurrent();
        fixture.player.Calls.clear();
        fixture.dialogs.OpenAnswers = {QStringList {m_chosen + "dead.m3u"}};
        Click(window.Im1);

        QCOMPARE(window.ListBox1->Count(), 0);
        VerifyViewsParallel(window);
        QCOMPARE(window.Label1->Caption(), QStringLiteral("Песен:\n0"));
        QCOMPARE(fixture.player.Calls, QStringList {});
        QCOMPARE(fixture.player.Mode(), TMPModes::mpPlaying);
    }

    // Cancelled with entries, the selected entry starts again; with none, the display is reset
    // and nothing plays.
    void cancelledOpening()
    {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        Click(window.Im1);
        QCOMPARE(window.Label1->Caption(), QStringLiteral("Песен:"));
        QCOMPARE(window.Label2->Caption(), QStringLiteral("------"));
        QCOMPARE(fixture.player.Calls, QStringList {});

        Fill(window, 5);
        window.ListBox1->SetItemIndex(3);
        window.ListBox2->SetItemIndex(3);
        Click(window.Im1);
        QCOMPARE(fixture.player.Calls, QStringList({"Open /old/3.mp3", "Play"}));
        QCOMPARE(window.ListBox1->Count(), 5);
        QCOMPARE(window.Label2->Caption(), QStringLiteral("/old/3.mp3"));
    }

    // Opening files after Pause plays the first of them, not the paused track.
    void openingAfterPausePlaysTheFirstFile()
    {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        Fill(window, 2);
        window.PlayCurrent();
        Click(window.Image5);
        QCOMPARE(fixture.player.Mode(), TMPModes::mpPaused);
        fixture.player.Calls.clear();

        fixture.dialogs.OpenAnswers = {QStringList {m_chosen + "x.mp3", m_chosen + "b.wav"}};
        Click(window.Im1);
        QCOMPARE(fixture.player.Calls, QStringList({"Open " + m_chosen + "x.mp3", "Play"}));
        QCOMPARE(fixture.player.Mode(), TMPModes::mpPlaying);
        QCOMPARE(window.Label2->Caption(), m_chosen + "x.mp3");
        QCOMPARE(window.ListBox1->Count(), 2);
    }

    // Two files added to five with entry 3 selected: seven, entry 0 selected in both lists, the
    // count on one line, nothing played, the title kept.
    void addingFilesAppendsAndSelectsTheFirst()
    {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        Fill(window, 5);
        window.ListBox1->SetItemIndex(3);
        window.ListBox2->SetItemIndex(3);
        const QString title = window.Label2->Caption();
        fixture.dialogs.OpenAnswers = {QStringList {m_chosen + "x.mp3", m_chosen + "new.wav"}};
        Click(window.Image13);

        QCOMPARE(window.ListBox1->Count(), 7);
        QCOMPARE(window.ListBox1->Items().mid(5), QStringList({m_chosen + "x.mp3", m_chosen + "new.wav"}));
        VerifyViewsParallel(window);
        QCOMPARE(window.ListBox1->ItemIndex(), 0);
        QCOMPARE(window.ListBox2->ItemIndex(), 0);
        QCOMPARE(window.Label1->Caption(), QStringLiteral("Песен: 7"));
        QCOMPARE(window.Label2->Caption(), title);
        QCOMPARE(fixture.player.Calls, QStringList {});

        const FileDialogRequest& request = fixture.dialogs.OpenRequests.first();
        QCOMPARE(request.Title, QStringLiteral("Добавить файлы"));
        QCOMPARE(request.FilterIndex, 9);
        QVERIFY(request.AllowMultiSelect && !request.CreatePrompt);

        Click(window.Image13); // cancelled: nothing changes
        QCOMPARE(window.ListBox1->Count(), 7);
        QCOMPARE(window.Label1->Caption(), QStringLiteral("Песен: 7"));
    }

    // The folder's files mask by mask, each mask in name order, the playlists' entries after the
    // .cda files, the later kinds after the eight designed masks and the .m3u8 playlists' entries
    // last; hidden files, a folder named like a media file and names with newlines or bytes
    // that are not UTF-8 are taken as they are, files in subfolders are not. Only ListBox1's
    // selection moves.
    void addingFolderTakesItsMediaInMaskOrder()
    {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        Fill(window, 5);
        window.ListBox1->SetItemIndex(4);
        window.ListBox2->SetItemIndex(4);
        const QString folder = m_scanned.chopped(1);
        fixture.dialogs.DirectoryAnswers = {folder};
        Click(window.Image12);

        QStringList expected;
        for (const char* name : {".hidden.mp3", "A.MP3", "Album.mp3", "bad\xff name.mp3", "c.Mp3", "new\nline.mp3",
                                 "track2.mp3", "track10.mp3", "clip.avi", "b.wav", "sound.WMA", "x.mid", "cd.cda",
                                 "sub/inner.mp3", "b.wav", "x.mid", "c.mpg", "D.OGG", "d9.ogg", "d10.ogg",
                                 "e.ogg", "F.oga", "g.Opus", "Disc.flac", "h.flac", "i.m4a", "j.AAC", "k.wv",
                                 "l.ape", "m.mka", "n.mp4", "o.MKV", "p.webm", "q.midi", "r.RMI", "h.flac", "sub/inner.flac"})
            expected.append(m_scanned + PathFromNative(name));
        QCOMPARE(window.ListBox1->Items().mid(5), expected);
        QVERIFY(m_scanned.size() > 300);
        VerifyViewsParallel(window);
        QCOMPARE(window.ListBox1->ItemIndex(), 0);
        QCOMPARE(window.ListBox2->ItemIndex(), 4);
        QCOMPARE(window.Label1->Caption(), QStringLiteral("Песен:\n42"));
        QCOMPARE(fixture.dialogs.DirectoryCaptions, QStringList {QStringLiteral("Выберите каталог")});
        QCOMPARE(fixture.dialogs.DirectoryStarts, QStringList {QString()});
        QCOMPARE(window.LastFolder, folder);
        QCOMPARE(fixture.player.Calls, QStringList {});
    }

    // The dialog opens at the folder added before while it exists; the same folder added twice
    // is appended twice; a cancel rewrites the count only.
    void folderDialogRemembersTheLastFolder()
    {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        const QString folder = m_chosen + "sub";
        fixture.dialogs.DirectoryAnswers = {folder, folder, std::nullopt};
        Click(window.Image12);
        Click(window.Image12);
        QCOMPARE(window.ListBox1->Items(), QStringList({folder + "/y.wav", folder + "/y.wav"}));
        window.Label1->SetCaption(QString());
        Click(window.Image12);
        QCOMPARE(window.Label1->Caption(), QStringLiteral("Песен:\n2"));
        QCOMPARE(window.ListBox1->Count(), 2);
        QCOMPARE(fixture.dialogs.DirectoryStarts, QStringList({QString(), folder, folder}));
        QCOMPARE(window.LastFolder, folder);

        // A folder that is gone is forgotten before the dialog opens.
        window.LastFolder = m_root.path() + "/gone";
        Click(window.Image12);
        QCOMPARE(fixture.dialogs.DirectoryStarts.last(), QString());
        QCOMPARE(window.LastFolder, QString());
    }

    // A drop of song.MP3, movie.avi, list.m3u, two folders and a path past 260 characters: the
    // filter passes the media, the playlist is expanded from its own folder, in the order dropped.
    // Selection, title and playback stay as they were.
    void droppedFilesAreFilteredAndExpanded()
    {
        WindowFixture fixture;
        TForm1& window = *fixture.window;
        const QString title = window.Label2->Caption();
        const QString longPath = m_scanned + QString(200, QLatin1Char('n')) + ".Wav";
        QVERIFY(Drop(window, {QUrl::fromLocalFile("/music/song.MP3"), QUrl::fromLocalFile("/music/movie.avi"),
                      QUrl::fromLocalFile(m_chosen + "list.m3u"), QUrl::fromLocalFile(m_scanned + "Album.mp3"),
                      QUrl::fromLocalFile(m_chosen + "sub"), QUrl("https://example.org/remote.mp3"),
                      QUrl::fromLocalFile(longPath), QUrl::fromEncoded("file:///music/bad%FF%20name.mid")}));

        QCOMPARE(window.ListBox1->Items(),
                 QStringList({"/music/song.MP3", m_chosen + "x.mp3", m_chosen + "sub/y.wav", m_scanned + "Album.mp3",
                              longPath, PathFromNative("/music/bad\xff name.mid")}));
        VerifyViewsParallel(window);
        QCOMPARE(window.Label1->Caption(), QStringLiteral("Песен:\n6"));
        QCOMPARE(window.ListBox1->ItemIndex(), -1);
        QCOMPARE(window.ListBox2->ItemIndex(), -1);
        QCOMPARE(window.Label2->Caption(), title);
        QCOMPARE(fixture.player.Calls, QStringList {});
        QVERIFY(fixture.dialogs.Errors.isEmpty());
    }

    // What one dropped item adds: the designed kinds by the last three letters of the name, the
    // later kinds by its extension, in any case; playlists (.m3u, .m3u8) expanded from their folder.
    void dropFilter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected"); // in the chosen folder

        for (const char* name : {"song.MP3", "x.mid", "x.wav", "x.mpg", "x.wma", "x.cda", "songmp3", "x.ogg", "X.OGG",
                                 "x.oga", "x.opus", "x.Flac", "x.m4a", "x.aac", "x.wv", "x.ape", "x.mka", "x.mp4",
                                 "x.mkv", "x.WebM", ".flac", "Disc.flac"})
            QTest::newRow(name) << name << QStringList {name};
        for (const char* name : {"movie.avi", "notes.txt", "flac", "xopus", "x.flacx", "x.flac.part", "x.mp3.wv.txt"})
            QTest::newRow(name) << name << QStringList {};
        QTest::newRow("m3u") << "list.m3u" << QStringList {"x.mp3", "sub/y.wav"};
        QTest::newRow("m3u8") << "list.m3u8" << QStringList {"sub/y.wav", "x.mp3"};
        QTest::newRow("m3u8 in capitals, UTF-16") << "Unicode.M3U8" << QStringList {"x.mp3"};
    }

    void dropFilter()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        for (QString& entry : expected)
            entry.prepend(m_chosen);
        WindowFixture fixture;
        QVERIFY(Drop(*fixture.window, {QUrl::fromLocalFile(m_chosen + name)}));
        QCOMPARE(fixture.window->ListBox1->Items(), expected);
        VerifyViewsParallel(*fixture.window);
        QVERIFY(fixture.dialogs.Errors.isEmpty());
    }

    // A playlist that cannot be read ends the operation with the error shown; the entries added
    // before it stay, both views parallel, the staging list empty.
    void unreadablePlaylistEndsTheOperationCleanly_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("entriesKept");
        QTest::newRow("opening") << "open" << 1;
        QTest::newRow("adding files") << "add" << 4;
        QTest::newRow("dropping") << "drop" << 4;
        QTest::newRow("adding a folder") << "folder" << 4;
    }

    void unreadablePlaylistEndsTheOperationCleanly()
    {
        QFETCH(QString, operation);
        QFETCH(int, entriesKept);
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("broken.m3u")); // a folder cannot be read as a playlist
        MediaFixtures::WriteFileAt(folder.filePath("a.mp3"), "media");
        MediaFixtures::WriteFileAt(folder.filePath("ok.m3u"), "a.mp3\r\n");
        const QString broken = folder.filePath("broken.m3u");
        const QStringList chosen {folder.filePath("a.mp3"), broken, folder.filePath("b.wav")};

        WindowFixture fixture;
        TForm1& window = *fixture.window;
        Fill(window, 3);
        fixture.dialogs.OpenAnswers = {chosen};
        fixture.dialogs.DirectoryAnswers = {folder.path()};
        if (operation == "open")
            Click(window.Im1);
        else if (operation == "add")
            Click(window.Image13);
        else if (operation == "folder")
            Click(window.Image12);
        else
            QVERIFY(Drop(window, {QUrl::fromLocalFile(chosen[0]), QUrl::fromLocalFile(broken), QUrl::fromLocalFile(chosen[2])}));

        QCOMPARE(fixture.dialogs.Errors.size(), 1);
        QVERIFY2(fixture.dialogs.Errors.first().contains(broken), qPrintable(fixture.dialogs.Errors.first()));
        QCOMPARE(window.ListBox1->Count(), entriesKept);
        QCOMPARE(window.ListBox1->Items().last(), folder.filePath("a.mp3"));
        VerifyViewsParallel(window);
        QCOMPARE(fixture.player.Calls, QStringList {});
    }
};

PLAYER_TEST_MAIN(AddTracksTest)
#include "test_add_tracks.moc"
