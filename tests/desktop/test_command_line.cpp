// What a launch asks for, read from the bytes of its arguments: options, paths made absolute
// against the caller's folder, file:// URLs turned into paths with their bytes kept, and one clear
// refusal for what the player cannot take.
#include "desktop/CommandLine.h"
#include "tests/support/TestMain.h"

namespace {

using Request = CommandLine::Request;

// How a byte that is not part of valid UTF-8 is carried in a path.
QString Byte(unsigned char byte)
{
    // Gives a lone low surrogate: 0xE9 becomes U+DCE9. Valid UTF-8 never decodes to one, so such a
    // unit cannot be mistaken for a real character, and the byte is got back by subtracting
    // 0xDC00.
    return QString(QChar(char16_t(0xDC00 + byte)));
}

// Holds Cyrillic letters, so the rows with relative names also check that joining keeps the
// folder's own non-ASCII text.
const QString kHere = QStringLiteral("/home/user/Музыка");

} // namespace

// Two tables drive two tests: Qt Test runs accepted() and refused() once for each row of the
// function with the matching _data name. The folder is handed to ParseCommandLine as an argument,
// so no row depends on where the test is started.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void accepted_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("enqueue");
        QTest::addColumn<QStringList>("paths");

        // The action goes through the table as a plain int; accepted() casts the parsed one the
        // same way before comparing.
        const int open = int(Request::OpenWindow);
        QTest::newRow("nothing: the window as always") << QByteArrayList {} << open << false << QStringList {};
        QTest::newRow("absolute file") << QByteArrayList {"/m/a.mp3"} << open << false << QStringList {"/m/a.mp3"};
        // Joining also tidies the path: "../Видео" from /home/user/Музыка drops the last folder
        // and gives /home/user/Видео, and "./" disappears.
        QTest::newRow("relative file, folder and playlist in order")
            << QByteArrayList {"a.mp3", "../Видео", "./sub/list.m3u"} << open << false
            << QStringList {kHere + "/a.mp3", "/home/user/Видео", kHere + "/sub/list.m3u"};
        QTest::newRow("--enqueue anywhere")
            << QByteArrayList {"a.mp3", "--enqueue"} << open << true << QStringList {kHere + "/a.mp3"};
        QTest::newRow("--enqueue alone") << QByteArrayList {"--enqueue"} << open << true << QStringList {};
        // 0xE9 opens a three-byte UTF-8 sequence, but a full stop follows, so the byte is invalid
        // and is expected as U+DCE9.
        QTest::newRow("name that is not UTF-8 keeps its bytes")
            << QByteArrayList {"caf\xe9.mp3"} << open << false << QStringList {kHere + "/caf" + Byte(0xe9) + ".mp3"};
        // %23 must come out as a "#" within the name, not start a URL fragment that cuts the path
        // short.
        QTest::newRow("file URL, percent-encoded")
            << QByteArrayList {"file:///m/Kino%20%D0%B3%D1%80%D1%83%D0%BF%D0%BF%D0%B0%20%23%201.mp3"} << open << false
            << QStringList {QStringLiteral("/m/Kino группа # 1.mp3")};
        // Expects the same U+DCE9 as the raw byte above, so both spellings lead to the same file.
        QTest::newRow("file URL with bytes that are not UTF-8")
            << QByteArrayList {"file:///m/caf%E9.mp3"} << open << false << QStringList {"/m/caf" + Byte(0xe9) + ".mp3"};
        QTest::newRow("file URL left unencoded by the desktop")
            << QByteArrayList {"file:///m/два слова.mp3"} << open << false << QStringList {QStringLiteral("/m/два слова.mp3")};
        QTest::newRow("file URL on localhost, scheme in capitals")
            << QByteArrayList {"FILE://localhost/m/a.mp3"} << open << false << QStringList {"/m/a.mp3"};
        QTest::newRow("a colon in a file name is no URL")
            << QByteArrayList {"live: 1999.mp3"} << open << false << QStringList {kHere + "/live: 1999.mp3"};
        // Enqueue stays false here: after "--" even the text of a known option is a file name,
        // joined to the folder like any other.
        QTest::newRow("-- ends the options")
            << QByteArrayList {"--", "--enqueue", "-x.mp3"} << open << false
            << QStringList {kHere + "/--enqueue", kHere + "/-x.mp3"};
        // Help changes only the action; the files beside it are still parsed and returned.
        QTest::newRow("--help wins over files") << QByteArrayList {"a.mp3", "--help"} << int(Request::ShowHelp) << false
                                                << QStringList {kHere + "/a.mp3"};
        QTest::newRow("-h") << QByteArrayList {"-h"} << int(Request::ShowHelp) << false << QStringList {};
        QTest::newRow("--version") << QByteArrayList {"--version"} << int(Request::ShowVersion) << false << QStringList {};
    }

    void accepted()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(int, action);
        QFETCH(bool, enqueue);
        QFETCH(QStringList, paths);
        const CommandLine line = ParseCommandLine(arguments, kHere);
        QCOMPARE(int(line.Action), action);
        QCOMPARE(line.Enqueue, enqueue);
        QCOMPARE(line.Paths, paths);
        QVERIFY(line.Problem.isEmpty());
    }

    void refused_data()
    {
        // The folder is a column of its own because the last row needs a different one.
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("workingDirectory");
        QTest::newRow("unknown long option")
            << QByteArrayList {"a.mp3", "--shuffle"} << QStringLiteral("unknown option --shuffle (try --help)") << kHere;
        QTest::newRow("unknown short option") << QByteArrayList {"-q"} << QStringLiteral("unknown option -q (try --help)") << kHere;
        // Refused at "-platform", so "offscreen" is not taken for a relative file name.
        QTest::newRow("a Qt option is no option of ours")
            << QByteArrayList {"-platform", "offscreen"} << QStringLiteral("unknown option -platform (try --help)") << kHere;
        QTest::newRow("the dash of standard input") << QByteArrayList {"-"} << QStringLiteral("unknown option - (try --help)") << kHere;
        // The first argument is a good path, yet the whole line is refused, and the message names
        // the argument at fault.
        QTest::newRow("web URL") << QByteArrayList {"/m/a.mp3", "http://example.com/a.mp3"}
                                 << QStringLiteral("http://example.com/a.mp3: only local files can be opened, not URLs") << kHere;
        QTest::newRow("other protocol") << QByteArrayList {"av://lavfi:sine"}
                                        << QStringLiteral("av://lavfi:sine: only local files can be opened, not URLs") << kHere;
        QTest::newRow("file URL of another host") << QByteArrayList {"file://server/m/a.mp3"}
                                                  << QStringLiteral("file://server/m/a.mp3 cannot be opened: it names a file on another computer (server)") << kHere;
        // A relative path inside a file URL is not joined to the folder, unlike a bare "a.mp3".
        QTest::newRow("file URL without a path") << QByteArrayList {"file:a.mp3"}
                                                 << QStringLiteral("file:a.mp3 cannot be opened: it names no absolute path") << kHere;
        QTest::newRow("empty argument") << QByteArrayList {""} << QStringLiteral("an empty argument names no file") << kHere;
        // A null folder stands for one that cannot be read. The absolute path does not need it;
        // "a.mp3" does, and that is enough to refuse both.
        QTest::newRow("relative path when the current folder is gone")
            << QByteArrayList {"/m/a.mp3", "a.mp3"}
            << QStringLiteral("a.mp3: the current folder cannot be read; give the full path") << QString();
    }

    void refused()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QString, problem);
        QFETCH(QString, workingDirectory);
        const CommandLine line = ParseCommandLine(arguments, workingDirectory);
        QCOMPARE(int(line.Action), int(Request::Refuse));
        QCOMPARE(line.Problem, problem);
        // A refusal is all or nothing: paths accepted before the bad argument must not be left in
        // the result.
        QVERIFY(line.Paths.isEmpty());
    }
};

PLAYER_TEST_MAIN(CommandLineTest)
#include "test_command_line.moc"
