#include "platform/files/SettingsFolder.h"

#include "platform/core/NativePath.h"

#include <QByteArray>
#include <QtGlobal>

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

} // namespace

QString SettingsFolderRefusal(const QString& folder)
{
    const QByteArray native = PathToNative(folder);
    const auto refused = [&](const QString& reason) {
        return QStringLiteral("Каталог настроек %1 не используется: %2. Плеер запущен с настройками "
                              "по умолчанию и в этот раз ничего не сохранит.").arg(folder, reason);
    };
    struct stat status;
    if (lstat(native.constData(), &status) != 0)
        return {};
    if (S_ISLNK(status.st_mode)) {
        if (status.st_uid != geteuid())
            return refused(QStringLiteral("это ссылка другого пользователя"));
        if (stat(native.constData(), &status) != 0)
            return {};
    }
    if (!S_ISDIR(status.st_mode))
        return {};
    if (status.st_uid != geteuid())
        return refused(QStringLiteral("он принадлежит другому пользователю"));
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        return refused(QStringLiteral("в него могут писать другие пользователи"));
    return {};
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
