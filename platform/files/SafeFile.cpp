#include "platform/files/SafeFile.h"

#include "platform/core/Descriptor.h"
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

FileError CannotOpen(const QString& path, int errorNumber)
{
    return FileError(QStringLiteral("Не удаётся открыть файл %1").arg(path), errorNumber);
}

// Opens a regular file for reading, by its name in a folder (AT_FDCWD: the name is a path). A
// folder holds no text; a FIFO or a device would block the window or never end: both are refused.
// The file is opened without blocking so that opening a FIFO returns at once, then switched back
// to blocking reads.
int OpenFileForReading(int folder, const QByteArray& name, const QString& path)
{
    Descriptor file(openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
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

std::unique_ptr<QFile> FileOfDescriptor(int descriptor, const QString& path)
{
    Descriptor owned(descriptor);
    auto file = std::make_unique<QFile>();
    if (!file->open(owned.Get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw CannotOpen(path, EBADF);
    owned.Release(); // the QFile closes it now
    return file;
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

int CreateTemporaryFile(int folder, const QByteArray& name, QByteArray& temporaryName)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray unique(kUniqueLength, '\0');
        for (char& letter : unique)
            letter = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        temporaryName = TemporaryNameStem(name) + unique + ".tmp";
        const int descriptor = openat(folder, temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

// The write itself, by names in an open folder: the temporary file is made, filled and renamed
// there, so nothing is looked up again by path between the first step and the last.
void WriteInFolder(int folder, const QByteArray& name, const QString& path, const QByteArray& contents)
{
    const auto failure = [&](int errorNumber) {
        return FileError(QStringLiteral("Не удаётся создать файл %1").arg(path), errorNumber);
    };
    QByteArray temporaryName;
    Descriptor file(CreateTemporaryFile(folder, name, temporaryName));
    if (file.Get() < 0)
        throw failure(errno);
    const auto abandon = [&](int errorNumber) {
        file.Close();
        unlinkat(folder, temporaryName.constData(), 0);
        return failure(errorNumber);
    };

    struct stat old;
    if (fstatat(folder, name.constData(), &old, 0) == 0 && fchmod(file.Get(), old.st_mode & 07777) != 0)
        throw abandon(errno);
    if (!WriteAll(file.Get(), contents) || fsync(file.Get()) != 0)
        throw abandon(errno);
    if (file.Close() != 0)
        throw abandon(errno);
    if (renameat(folder, temporaryName.constData(), folder, name.constData()) != 0)
        throw abandon(errno);
    // Asks the system to put the rename on the disk now. The new file is already in place whatever
    // this answers, so a failure here is no failure of the write.
    fsync(folder);
}

// The write of a file named by its path: its folder is opened once, then written in by name.
void WriteByPath(const QByteArray& target, const QString& path, const QByteArray& contents)
{
    const QByteArray folderPrefix = target.left(target.lastIndexOf('/') + 1);
    Descriptor folder(open(folderPrefix.isEmpty() ? "." : folderPrefix.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0)
        throw FileError(QStringLiteral("Не удаётся создать файл %1").arg(path), errno);
    WriteInFolder(folder.Get(), target.mid(folderPrefix.size()), path, contents);
}

// The name of a file in an open folder as a path that leads through that folder's descriptor.
QByteArray PathThroughDescriptor(const FileInFolder& file)
{
    return "/proc/self/fd/" + QByteArray::number(file.folder) + '/' + file.name;
}

// Removes the leftovers of the file `name` from an open folder.
void RemoveLeftoversIn(int folderDescriptor, const QByteArray& name)
{
    DIR* folder = fdopendir(folderDescriptor);
    if (!folder) {
        close(folderDescriptor);
        return;
    }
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
    Descriptor file(OpenFileForReading(AT_FDCWD, PathToNative(path), path));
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
    return FileOfDescriptor(OpenFileForReading(AT_FDCWD, PathToNative(path), path), path);
}

std::unique_ptr<QFile> OpenForReading(const FileInFolder& file)
{
    return FileOfDescriptor(OpenFileForReading(file.folder, file.name, file.path), file.path);
}

void WriteFileAtomically(const QString& path, const QByteArray& contents)
{
    WriteByPath(WriteTarget(PathToNative(path)), path, contents);
}

void WriteFileAtomically(const FileInFolder& file, const QByteArray& contents)
{
    // A link of the user's, to a file of the user's, is written through as for a path; anything
    // else is written in the held folder itself.
    const QByteArray throughDescriptor = PathThroughDescriptor(file);
    const QByteArray target = WriteTarget(throughDescriptor);
    if (target != throughDescriptor)
        WriteByPath(target, file.path, contents);
    else
        WriteInFolder(file.folder, file.name, file.path, contents);
}

void RemoveLeftoverTemporaryFiles(const QString& path)
{
    const QByteArray native = PathToNative(path);
    const QByteArray folderPrefix = native.left(native.lastIndexOf('/') + 1);
    const int folder = open(folderPrefix.isEmpty() ? "." : folderPrefix.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
        RemoveLeftoversIn(folder, native.mid(folderPrefix.size()));
}

void RemoveLeftoverTemporaryFiles(const FileInFolder& file)
{
    const int folder = openat(file.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
        RemoveLeftoversIn(folder, file.name);
}
