/*
 * Checks WriteFileAtomically, ReadWholeFile and OpenForReading on real files in a temporary folder
 * that init() makes anew for each test or row. Successful writes are judged by contents,
 * permission bits, links and the names left in the folder. Failures are judged by the FileError
 * thrown and by the old state being untouched. EntriesOf and ModeOf ask the system directly, so
 * the checks do not rest on Qt's view of the folder.
 */
#include "FileSizeLimit.h"
#include "platform/core/NativePath.h"
#include "platform/files/SafeFile.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {


// Lists with readdir, so hidden names and names that are not UTF-8 are included. The order of
// readdir is unspecified, hence the sort, which lets two lists be compared. A folder that cannot
// be opened gives an empty list.
QStringList EntriesOf(const QString& folder)
{
    QStringList names;
    DIR* directory = opendir(PathToNative(folder).constData());
    // readdir must not be given a null pointer, so a failed opendir ends the loop at once.
    while (const dirent* entry = directory ? readdir(directory) : nullptr) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names.append(PathFromNative(entry->d_name));
    }
    if (directory)
        closedir(directory);
    names.sort();
    return names;
}

// Gives the permission bits with setuid, setgid and sticky, following links. A failed stat gives
// 0, a mode no test here expects, so it shows up as a mismatch.
mode_t ModeOf(const QString& path)
{
    struct stat status;
    return stat(PathToNative(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

class SafeFileTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString At(const QString& name) const { return m_folder->filePath(name); }

private slots:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    void writeReplacesTheWholeFile()
    {
        const QString path = At("list.m3u");
        WriteFileAtomically(path, "a much longer first version\r\n");
        // The second text is shorter, so any rest of the first would show. The length 9 keeps the
        // zero byte and what follows it.
        WriteFileAtomically(path, QByteArray("short\0bin", 9));
        QCOMPARE(ReadWholeFile(path), QByteArray("short\0bin", 9));
        QCOMPARE(EntriesOf(m_folder->path()), QStringList{"list.m3u"}); // no temporary file left
    }

    // The byte E9 followed by "t" or "." is not valid UTF-8. Turned into a QString and back, the
    // name must still give the same bytes.
    void namesThatAreNotUtf8RoundTrip()
    {
        const QString path = PathFromNative(PathToNative(At("")) + "\xe9t\xe9.m3u");
        WriteFileAtomically(path, "x");
        // Looks for the raw bytes of the name, which have not been through a QString, so a wrong
        // conversion on the way to the disk is noticed.
        QCOMPARE(access((PathToNative(At("")) + "\xe9t\xe9.m3u").constData(), F_OK), 0);
        QCOMPARE(ReadWholeFile(path), QByteArray("x"));
        QCOMPARE(OpenForReading(path)->readAll(), QByteArray("x"));
        QCOMPARE(unlink(PathToNative(path).constData()), 0); // Qt could not remove it with the folder
    }

    void permissionBitsAreKept_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("private") << 0600;
        QTest::newRow("group readable") << 0640;
        QTest::newRow("executable") << 0755;
    }

    void permissionBitsAreKept()
    {
        QFETCH(int, mode);
        const QString path = At("mpsett.ini");
        WriteFileAtomically(path, "old");
        // chmod, unlike file creation, ignores the umask, so the old file has exactly the row's
        // mode. Under the common umask 022 a plain new file would get 0644, which no row uses.
        QCOMPARE(chmod(PathToNative(path).constData(), mode_t(mode)), 0);
        WriteFileAtomically(path, "new");
        QCOMPARE(int(ModeOf(path)), mode);
    }

    void newFileFollowsTheUmask()
    {
        // A new file starts from 0666, and umask 027 takes away group write and all rights of
        // others: 0640. The umask belongs to the whole process and a failed QCOMPARE returns at
        // once, so it is put back before the check.
        const mode_t previous = umask(027);
        WriteFileAtomically(At("new.m3u"), "x");
        umask(previous);
        QCOMPARE(int(ModeOf(At("new.m3u"))), 0640);
    }

    void linkIsWrittenThrough()
    {
        WriteFileAtomically(At("real.ini"), "old");
        // The target is relative, so it is resolved from the folder of the link and not from the
        // current one.
        QCOMPARE(symlink("real.ini", PathToNative(At("link.ini")).constData()), 0);
        WriteFileAtomically(At("link.ini"), "new");
        QCOMPARE(ReadWholeFile(At("real.ini")), QByteArray("new"));
        struct stat status;
        // lstat looks at the link itself. Had the write replaced the link with a file, stat would
        // not tell the difference.
        QCOMPARE(lstat(PathToNative(At("link.ini")).constData(), &status), 0);
        QVERIFY(S_ISLNK(status.st_mode));
    }

    // Every failure names the file, removes its temporary file and leaves what was there alone.
    void failedWriteLeavesTheOldStateAlone_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("diskFullHalfWay");
        QTest::newRow("folder does not exist") << QStringLiteral("missing/list.m3u") << false;
        QTest::newRow("folder in place of the file") << QStringLiteral("folder") << false;
        QTest::newRow("disk full half-way") << QStringLiteral("mpsett.ini") << true;
    }

    void failedWriteLeavesTheOldStateAlone()
    {
        QFETCH(QString, target);
        QFETCH(bool, diskFullHalfWay);
        WriteFileAtomically(At("mpsett.ini"), "[Form]\r\nleft=1\r\n");
        QCOMPARE(mkdir(PathToNative(At("folder")).constData(), 0755), 0);
        // With a file inside, the folder is not empty, and its contents can be checked after the
        // refused write.
        WriteFileAtomically(At("folder/inside"), "kept");
        const QStringList before = EntriesOf(m_folder->path());

        const QByteArray bigger(64 * 1024, 'x');
        try {
            // Empty except in the disk-full row. Leaving the try block, also by an exception,
            // destroys the limit before the checks below run.
            std::optional<FileSizeLimit> limit;
            // 4096 of the 65536 bytes fit, so the write fails after it has begun.
            if (diskFullHalfWay)
                limit.emplace(4096);
            WriteFileAtomically(At(target), bigger);
            QFAIL("the write should have failed");
        } catch (const FileError& error) {
            // The message must give the path the caller asked for, not that of a temporary file.
            QVERIFY2(error.Message().startsWith("Не удаётся создать файл " + At(target) + ": "),
                     qPrintable(error.Message()));
            QVERIFY(!error.Reason().isEmpty());
        }
        QCOMPARE(EntriesOf(m_folder->path()), before);
        QCOMPARE(ReadWholeFile(At("mpsett.ini")), QByteArray("[Form]\r\nleft=1\r\n"));
        QCOMPARE(ReadWholeFile(At("folder/inside")), QByteArray("kept"));
    }

    // A FIFO is refused without blocking: with no writer on it, a blocking open would hang.
    void readErrorsNameTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("missing.m3u") << ENOENT << qt_error_string(ENOENT);
        QTest::newRow("folder") << QStringLiteral("folder.m3u") << EISDIR << qt_error_string(EISDIR);
        // The reason is a fixed text here and not the system's words for EINVAL, so it has a
        // column apart from the error number.
        QTest::newRow("fifo") << QStringLiteral("fifo.m3u") << EINVAL << QStringLiteral("это не обычный файл");
    }

    void readErrorsNameTheFile()
    {
        QFETCH(QString, name);
        QFETCH(int, errorNumber);
        QFETCH(QString, reason);
        QCOMPARE(mkdir(PathToNative(At("folder.m3u")).constData(), 0755), 0);
        QCOMPARE(mkfifo(PathToNative(At("fifo.m3u")).constData(), 0644), 0);
        // Both ways of reading must fail with the same message, reason and number, so each row
        // runs through both.
        const std::function<void()> readers[] = {[&] { ReadWholeFile(At(name)); },
                                                 [&] { OpenForReading(At(name)); }};
        for (const auto& read : readers) {
            try {
                read();
                QFAIL("reading should have failed");
            } catch (const FileError& error) {
                QCOMPARE(error.Message(), "Не удаётся открыть файл " + At(name) + ": " + reason);
                QCOMPARE(error.Reason(), reason);
                QCOMPARE(error.ErrorNumber(), errorNumber);
            }
        }
    }

    void openForReadingStreamsTheFile()
    {
        QByteArray contents;
        // This makes about 2.3 MB, more than the one MiB that TIniFile reads, so a similar limit
        // here would be noticed.
        for (int i = 0; i < 100000; ++i)
            contents += "/music/track" + QByteArray::number(i) + ".mp3\r\n";
        WriteFileAtomically(At("big.m3u"), contents);
        const std::unique_ptr<QFile> file = OpenForReading(At("big.m3u"));
        QCOMPARE(file->readLine(), QByteArray("/music/track0.mp3\r\n"));
        // The first line has 19 bytes, 17 for the path and 2 for CRLF. readAll must go on right
        // after it, with no byte lost or repeated.
        QCOMPARE(file->readAll(), contents.mid(19));
    }
};

PLAYER_TEST_MAIN(SafeFileTest)
#include "test_safe_file.moc"
