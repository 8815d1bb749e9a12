#include "platform/files/SettingsFolder.h"

#include "platform/core/NativePath.h"
#include "platform/core/PlatformError.h"

#include <QByteArray>
#include <QtGlobal>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray HomeFolder()
{
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return home;
    const passwd* user = getpwuid(getuid());
    return user ? QByteArray(user->pw_dir) : QByteArray();
}

// The folder's base: an empty or relative XDG_CONFIG_HOME is to be ignored.
QByteArray ConfigHome()
{
    const QByteArray configured = qgetenv("XDG_CONFIG_HOME");
    return configured.startsWith('/') ? configured : HomeFolder() + "/.config";
}

// mkdir -p: folders that exist are left as they are, new ones are private to the user.
void CreateFolders(const QByteArray& folder)
{
    for (qsizetype slash = folder.indexOf('/', 1); slash > 0; slash = folder.indexOf('/', slash + 1))
        mkdir(folder.left(slash).constData(), 0700);
    mkdir(folder.constData(), 0700);
}

// The folder opened as the checks allow, or why not.
struct CheckedFolder {
    int descriptor = -1;
    QString reason;     // why the folder is refused; empty when it is not
    int errorNumber = 0; // why it could not be opened, when it is not refused either
    bool made = false;  // it was missing and has just been made
};

// Why a folder on the way to the settings folder lets someone else change what it holds, or
// nothing. Root's folders and the user's own are trusted; a sticky folder (/tmp) lets others add
// names but not rename or remove the user's.
QString FolderAboveRefusal(const QByteArray& path, const struct stat& status)
{
    const QString name = PathFromNative(path.isEmpty() ? QByteArray("/") : path);
    if (status.st_uid != geteuid() && status.st_uid != 0)
        return QStringLiteral("the folder %1 above it belongs to another user").arg(name);
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX))
        return QStringLiteral("other users may write into the folder %1 above it").arg(name);
    return {};
}

// Opens the folder from "/" one folder at a time, never through a link, checking each folder on
// the way: a folder swapped for a link after the path was resolved fails the walk instead of
// leading it elsewhere.
CheckedFolder OpenChecked(const QString& folder)
{
    const QByteArray native = PathToNative(folder);
    struct stat status;
    const bool existed = stat(native.constData(), &status) == 0;
    if (lstat(native.constData(), &status) == 0 && S_ISLNK(status.st_mode) && status.st_uid != geteuid())
        return {-1, QStringLiteral("it is a link that belongs to another user")};
    CreateFolders(native);
    char* resolved = realpath(native.constData(), nullptr);
    if (!resolved)
        return {-1, {}, errno};
    const QByteArray real(resolved);
    std::free(resolved);

    int current = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QByteArray walked;
    for (const QByteArray& part : real.split('/')) {
        if (part.isEmpty() || current < 0)
            continue;
        if (fstat(current, &status) != 0) {
            const int error = errno;
            close(current);
            return {-1, {}, error};
        }
        if (const QString reason = FolderAboveRefusal(walked, status); !reason.isEmpty()) {
            close(current);
            return {-1, reason};
        }
        const int next = openat(current, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        close(current);
        if (next < 0)
            return {-1, error == ELOOP ? QStringLiteral("a folder on its way was replaced while it was checked") : QString(), error};
        current = next;
        walked += '/' + part;
    }
    if (current < 0 || fstat(current, &status) != 0) {
        const int error = errno;
        if (current >= 0)
            close(current);
        return {-1, {}, error};
    }
    const QString reason = status.st_uid != geteuid() ? QStringLiteral("it belongs to another user")
        : (status.st_mode & (S_IWGRP | S_IWOTH))     ? QStringLiteral("other users may write into it")
                                                     : QString();
    if (!reason.isEmpty()) {
        close(current);
        return {-1, reason};
    }
    return {current, {}, 0, !existed};
}

} // namespace

HeldSettingsFolder::HeldSettingsFolder(const QString& path) : m_path(path)
{
    const CheckedFolder folder = OpenChecked(path);
    m_descriptor = folder.descriptor;
    TakeFirstWindowsLock();
    if (!folder.reason.isEmpty())
        m_refusal = QStringLiteral("The settings folder %1 is not used: %2. The player starts with the default "
                                   "settings and saves nothing in this run.").arg(path, folder.reason);
}

HeldSettingsFolder::~HeldSettingsFolder()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

QString HeldSettingsFolder::HoldAgainIfGone()
{
    struct stat held;
    struct stat atPath;
    if (m_descriptor >= 0 && fstat(m_descriptor, &held) == 0 && held.st_nlink > 0
        && stat(PathToNative(m_path).constData(), &atPath) == 0
        && held.st_dev == atPath.st_dev && held.st_ino == atPath.st_ino)
        return {};

    const CheckedFolder folder = OpenChecked(m_path);
    if (!folder.reason.isEmpty())
        throw PlatformError(QStringLiteral("The settings folder %1 changed while the player ran and is not used: %2. "
                                           "The settings and the playlist of this run were not saved.")
                                .arg(m_path, folder.reason));
    if (folder.descriptor < 0)
        throw PlatformError(QStringLiteral("The settings folder %1 cannot be made: %2. The settings and the "
                                           "playlist of this run were not saved.")
                                .arg(m_path, qt_error_string(folder.errorNumber)));
    if (m_descriptor >= 0)
        close(m_descriptor);
    m_descriptor = folder.descriptor;
    if (!m_heldByAnotherWindow)
        TakeFirstWindowsLock();
    return folder.made
        ? QStringLiteral("The settings folder %1 was removed or moved away while the player ran: it was made again, and the "
                         "settings and the playlist of this run are saved in it.").arg(m_path)
        : QStringLiteral("The settings folder %1 was moved or replaced while the player ran: the settings and "
                         "the playlist of this run are saved in the folder now in its place.").arg(m_path);
}

// An advisory lock on the folder itself: it needs no file of its own, and the system lets it go
// when the program ends in any way, a crash included.
void HeldSettingsFolder::TakeFirstWindowsLock()
{
    if (m_descriptor >= 0 && flock(m_descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        m_heldByAnotherWindow = true;
}

void HeldSettingsFolder::LetGo()
{
    if (m_descriptor >= 0 && !m_heldByAnotherWindow)
        flock(m_descriptor, LOCK_UN);
}

FileInFolder HeldSettingsFolder::File(const QString& name) const
{
    return {m_descriptor, PathToNative(name), m_path + u'/' + name};
}

QString SettingsFolder()
{
    QByteArray base = ConfigHome();
    while (base.endsWith('/'))
        base.chop(1);
    const QByteArray folder = base + "/brovex-player";
    CreateFolders(folder);
    return PathFromNative(folder);
}
