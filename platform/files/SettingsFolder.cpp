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
        return QStringLiteral("каталог %1 над ним принадлежит другому пользователю").arg(name);
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) && !(status.st_mode & S_ISVTX))
        return QStringLiteral("в каталог %1 над ним могут писать другие пользователи").arg(name);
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
        return {-1, QStringLiteral("это ссылка другого пользователя")};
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
            return {-1, error == ELOOP ? QStringLiteral("каталог на пути к нему подменили во время проверки") : QString(), error};
        current = next;
        walked += '/' + part;
    }
    if (current < 0 || fstat(current, &status) != 0) {
        const int error = errno;
        if (current >= 0)
            close(current);
        return {-1, {}, error};
    }
    const QString reason = status.st_uid != geteuid() ? QStringLiteral("он принадлежит другому пользователю")
        : (status.st_mode & (S_IWGRP | S_IWOTH))     ? QStringLiteral("в него могут писать другие пользователи")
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
    m_folder.Reset(folder.descriptor);
    TakeFirstWindowsLock();
    if (!folder.reason.isEmpty())
        m_refusal = QStringLiteral("Каталог настроек %1 не используется: %2. Плеер запущен с настройками "
                                   "по умолчанию и в этот раз ничего не сохранит.").arg(path, folder.reason);
}

QString HeldSettingsFolder::HoldAgainIfGone()
{
    struct stat held;
    struct stat atPath;
    if (m_folder.Get() >= 0 && fstat(m_folder.Get(), &held) == 0 && held.st_nlink > 0
        && stat(PathToNative(m_path).constData(), &atPath) == 0
        && held.st_dev == atPath.st_dev && held.st_ino == atPath.st_ino)
        return {};

    const CheckedFolder folder = OpenChecked(m_path);
    if (!folder.reason.isEmpty())
        throw PlatformError(QStringLiteral("Каталог настроек %1 изменился, пока плеер работал, и не используется: %2. "
                                           "Настройки и плейлист этого запуска не сохранены.")
                                .arg(m_path, folder.reason));
    if (folder.descriptor < 0)
        throw PlatformError(QStringLiteral("Не удаётся создать каталог настроек %1: %2. Настройки и плейлист "
                                           "этого запуска не сохранены.")
                                .arg(m_path, qt_error_string(folder.errorNumber)));
    m_folder.Reset(folder.descriptor);
    if (!m_heldByAnotherWindow)
        TakeFirstWindowsLock();
    return folder.made
        ? QStringLiteral("Каталог настроек %1 удалили или переместили, пока плеер работал: он создан заново, "
                         "и настройки и плейлист этого запуска сохранены в нём.").arg(m_path)
        : QStringLiteral("Каталог настроек %1 переместили или подменили, пока плеер работал: настройки и "
                         "плейлист этого запуска сохранены в каталоге, который теперь на его месте.").arg(m_path);
}

// An advisory lock on the folder itself: it needs no file of its own, and the system lets it go
// when the program ends in any way, a crash included.
void HeldSettingsFolder::TakeFirstWindowsLock()
{
    if (m_folder.Get() >= 0 && flock(m_folder.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        m_heldByAnotherWindow = true;
}

void HeldSettingsFolder::LetGo()
{
    if (m_folder.Get() >= 0 && !m_heldByAnotherWindow)
        flock(m_folder.Get(), LOCK_UN);
}

FileInFolder HeldSettingsFolder::File(const QString& name) const
{
    return {m_folder.Get(), PathToNative(name), m_path + u'/' + name};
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
