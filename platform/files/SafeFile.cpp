#include "platform/files/SafeFile.h"

#include "platform/core/NativePath.h"

#include <QRandomGenerator>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns one open file descriptor.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return m_descriptor; }
    int Release() { return std::exchange(m_descriptor, -1); }
    // Returns what close() returned; closing twice does nothing.
    int Close() { return m_descriptor < 0 ? 0 : ::close(Release()); }

private:
    int m_descriptor;
};

FileError CannotOpen(const QString& path, int errorNumber)
{
    return FileError(QStringLiteral("Не удаётся открыть файл %1").arg(path), errorNumber);
}

// Opens a regular file for reading. A folder holds no text; a FIFO or a device would block the
// window or never end: both are refused. The file is opened without blocking so that opening a
// FIFO returns at once, then switched back to blocking reads.
int OpenFileForReading(const QString& path)
{
    Descriptor file(open(PathToNative(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0)
        throw CannotOpen(path, errno);
    struct stat status;
    if (fstat(file.Get(), &status) != 0)
        throw CannotOpen(path, errno);
    if (S_ISDIR(status.st_mode))
        throw CannotOpen(path, EISDIR);
    if (!S_ISREG(status.st_mode))
        throw FileError(QStringLiteral("Не удаётся открыть файл %1").arg(path), EINVAL, QStringLiteral("это не обычный файл"));
    fcntl(file.Get(), F_SETFL, fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    return file.Release();
}

bool WriteAll(int descriptor, const QByteArray& contents)
{
    const char* data = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = write(descriptor, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// The file a write replaces: for a link, the file it points to, so the link stays a link. A link
// is followed only when the user owns both the link and the file it leads to: a link that someone
// else planted, or one that leads to someone else's file, is replaced itself, so a write never
// lands on a file the user did not choose.
QByteArray WriteTarget(const QByteArray& path)
{
    struct stat status;
    if (lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode) || status.st_uid != geteuid())
        return path;
    char* resolved = realpath(path.constData(), nullptr);
    if (!resolved) // a dangling link is replaced by the file
        return path;
    const QByteArray target(resolved);
    std::free(resolved);
    if (stat(target.constData(), &status) != 0 || status.st_uid != geteuid())
        return path;
    return target;
}

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kUniqueLength = 8;

// Creates a new, hidden file next to the target, named after it so a leftover is recognisable.
// The name is cut so that it stays within the system's limit of 255 bytes for a long target name.
// Mode 0666 lets the umask decide, as for any new file. Returns the descriptor or -1 (errno set).
QByteArray TemporaryNameStem(const QByteArray& name)
{
    return '.' + name.left(200) + '-';
}

bool IsTemporaryNameOf(const QByteArray& entry, const QByteArray& name)
{
    const QByteArray stem = TemporaryNameStem(name);
    if (entry.size() != stem.size() + kUniqueLength + 4 || !entry.startsWith(stem) || !entry.endsWith(".tmp"))
        return false;
    const QByteArray unique = entry.mid(stem.size(), kUniqueLength);
    return std::all_of(unique.begin(), unique.end(), [](char letter) {
        return std::strchr(kLetters, letter) != nullptr && letter != '\0';
    });
}

int CreateTemporaryFile(const QByteArray& folderPrefix, const QByteArray& name, QByteArray& temporaryPath)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray unique(kUniqueLength, '\0');
        for (char& letter : unique)
            letter = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        temporaryPath = folderPrefix + TemporaryNameStem(name) + unique + ".tmp";
        const int descriptor = open(temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

// Asks the system to put the rename on the disk now. The new file is already in place whatever
// this answers, so a failure here is no failure of the write.
void SyncFolder(const QByteArray& folderPrefix)
{
    Descriptor folder(open(folderPrefix.isEmpty() ? "." : folderPrefix.constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0)
        fsync(folder.Get());
}

} // namespace

FileError::FileError(const QString& failure, int errorNumber, const QString& reason)
    : FileError(errorNumber, reason.isEmpty() ? qt_error_string(errorNumber) : reason, failure)
{
}

FileError::FileError(int errorNumber, const QString& reason, const QString& failure)
    : PlatformError(failure + QStringLiteral(": ") + reason), m_errorNumber(errorNumber), m_reason(reason)
{
}

QByteArray ReadWholeFile(const QString& path)
{
    Descriptor file(OpenFileForReading(path));
    QByteArray contents;
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(file.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw FileError(QStringLiteral("Не удаётся прочитать файл %1").arg(path), errno);
        if (count == 0)
            return contents;
        contents.append(buffer, count);
    }
}

std::unique_ptr<QFile> OpenForReading(const QString& path)
{
    Descriptor descriptor(OpenFileForReading(path));
    auto file = std::make_unique<QFile>();
    if (!file->open(descriptor.Get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw CannotOpen(path, EBADF);
    descriptor.Release(); // the QFile closes it now
    return file;
}

void WriteFileAtomically(const QString& path, const QByteArray& contents)
{
    const auto failure = [&](int errorNumber) {
        return FileError(QStringLiteral("Не удаётся создать файл %1").arg(path), errorNumber);
    };
    const QByteArray target = WriteTarget(PathToNative(path));
    const QByteArray folderPrefix = target.left(target.lastIndexOf('/') + 1);
    const QByteArray name = target.mid(folderPrefix.size());

    QByteArray temporaryPath;
    Descriptor file(CreateTemporaryFile(folderPrefix, name, temporaryPath));
    if (file.Get() < 0)
        throw failure(errno);
    const auto abandon = [&](int errorNumber) {
        file.Close();
        unlink(temporaryPath.constData());
        return failure(errorNumber);
    };

    struct stat old;
    if (stat(target.constData(), &old) == 0 && fchmod(file.Get(), old.st_mode & 07777) != 0)
        throw abandon(errno);
    if (!WriteAll(file.Get(), contents) || fsync(file.Get()) != 0)
        throw abandon(errno);
    if (file.Close() != 0)
        throw abandon(errno);
    if (rename(temporaryPath.constData(), target.constData()) != 0)
        throw abandon(errno);
    SyncFolder(folderPrefix);
}

void RemoveLeftoverTemporaryFiles(const QString& path)
{
    const QByteArray native = PathToNative(path);
    const QByteArray folderPrefix = native.left(native.lastIndexOf('/') + 1);
    const QByteArray name = native.mid(folderPrefix.size());
    DIR* folder = opendir(folderPrefix.isEmpty() ? "." : folderPrefix.constData());
    if (!folder)
        return;
    while (const dirent* entry = readdir(folder)) {
        const QByteArray entryName(entry->d_name);
        if (!IsTemporaryNameOf(entryName, name))
            continue;
        struct stat status;
        if (fstatat(dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(status.st_mode) && status.st_uid == geteuid())
            unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
}
