// The settings folder that another user controls. Whoever can write into the folder can plant
// links there, and a save through a planted link overwrites any file of the user. A folder that
// belongs to another user, or that others may write into, is refused at start with one message
// naming it and saying why, and nothing is read from it or written to it in that run; in the
// user's own folder, only links that the user owns, to the user's own files, are written through.
//
// The user is "nobody", in a child process (the tests run as root); the second user, who made the
// folder or planted the links, is "daemon".
#include "platform/files/IniFile.h"
#include "platform/files/SettingsFolder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/RerunAsNobody.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kSceneVariable[] = "SETTINGS_FOLDER_SCENE";

// The user's files that a planted link aims at, and what they hold before the run.
const QByteArray kNotes = "the user's notes\n";
const QByteArray kProfile = "# the user's shell profile\n";

// Built by root under `base`: home/ is the user's $XDG_CONFIG_HOME, with the user's own
// notes.txt and profile beside the settings folder home/brovex-player.
struct Scene {
    QString base;
    uid_t user;
    gid_t userGroup;
    uid_t other;

    QString Home() const { return base + "/home"; }
    QString Folder() const { return Home() + "/brovex-player"; }

    void Own(const QString& path, uid_t owner, mode_t mode = 0) const
    {
        QVERIFY(lchown(QFile::encodeName(path).constData(), owner, owner == user ? userGroup : owner) == 0);
        if (mode)
            QVERIFY(chmod(QFile::encodeName(path).constData(), mode) == 0);
    }
    void MakeFolder(const QString& path, uid_t owner, mode_t mode) const
    {
        QVERIFY(QDir().mkpath(path));
        Own(path, owner, mode);
    }
    void MakeLink(const QString& target, const QString& link, uid_t owner) const
    {
        QVERIFY(QFile::link(target, link));
        Own(link, owner);
    }
    // The links an attacker plants: the last-run playlist to the notes, the settings to the profile.
    void PlantLinks(const QString& folder, uid_t owner) const
    {
        MakeLink(Home() + "/notes.txt", folder + "/mptemp.m3u", owner);
        MakeLink(Home() + "/profile", folder + "/mpsett.ini", owner);
    }
};

using Prepare = std::function<void(const Scene&)>;

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot open>");
}

} // namespace

Q_DECLARE_METATYPE(Prepare)

class SettingsFolderTest : public QObject {
    Q_OBJECT

private slots:
    void folderOfOthersIsRefused_data();
    void folderOfOthersIsRefused();
    void folderSwappedForALinkWhileRunningRedirectsNothing();
    void linksAreWrittenThroughOnlyWhenTheUsersOwn_data();
    void linksAreWrittenThroughOnlyWhenTheUsersOwn();
    void configHomeThatIsNotAbsoluteIsIgnored_data();
    void configHomeThatIsNotAbsoluteIsIgnored();

private:
    // As root: builds the scene and runs the current row again as "nobody". In the child: the
    // scene that root built.
    std::optional<Scene> SceneForThisRun(const Prepare& prepare);
};

std::optional<Scene> SettingsFolderTest::SceneForThisRun(const Prepare& prepare)
{
    const passwd* otherUser = getpwnam("daemon");
    const std::optional<uid_t> other = otherUser ? std::optional(otherUser->pw_uid) : std::nullopt;
    const passwd* nobody = getpwnam("nobody");
    if (!other || !nobody) {
        QTest::qSkip("there are no users \"nobody\" and \"daemon\" to play the user and the other user", __FILE__, __LINE__);
        return std::nullopt;
    }
    Scene scene {qEnvironmentVariable(kSceneVariable), nobody->pw_uid, nobody->pw_gid, *other};
    if (RunningAsNobody())
        return scene;
    if (geteuid() != 0) {
        QTest::qSkip("only root can make the folders of two other users", __FILE__, __LINE__);
        return std::nullopt;
    }
    QTemporaryDir base;
    scene.base = base.path();
    [&] {
        QVERIFY(chmod(QFile::encodeName(scene.base).constData(), 0755) == 0);
        scene.MakeFolder(scene.Home(), scene.user, 0700);
        MediaFixtures::WriteFileAt(scene.Home() + "/notes.txt", kNotes);
        MediaFixtures::WriteFileAt(scene.Home() + "/profile", kProfile);
        scene.Own(scene.Home() + "/notes.txt", scene.user, 0600);
        scene.Own(scene.Home() + "/profile", scene.user, 0600);
        prepare(scene);
    }();
    if (!QTest::currentTestFailed())
        RerunAsNobody(QString::fromLatin1(QTest::currentTestFunction()) + u':' + QString::fromLocal8Bit(QTest::currentDataTag()),
                      {{kSceneVariable, scene.base}});
    return std::nullopt;
}

void SettingsFolderTest::folderOfOthersIsRefused_data()
{
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QString>("reason");

    QTest::newRow("made by another user") << Prepare([](const Scene& s) {
        s.MakeFolder(s.Folder(), s.other, 0777);
        s.PlantLinks(s.Folder(), s.other);
    }) << "он принадлежит другому пользователю";
    QTest::newRow("the user's, writable by all") << Prepare([](const Scene& s) {
        s.MakeFolder(s.Folder(), s.user, 0777);
        s.PlantLinks(s.Folder(), s.other);
    }) << "в него могут писать другие пользователи";
    QTest::newRow("the user's, writable by the group") << Prepare([](const Scene& s) {
        s.MakeFolder(s.Folder(), s.user, 0770);
        s.PlantLinks(s.Folder(), s.other);
    }) << "в него могут писать другие пользователи";
    QTest::newRow("the user's link to a folder of another user") << Prepare([](const Scene& s) {
        s.MakeFolder(s.base + "/elsewhere", s.other, 0755);
        s.PlantLinks(s.base + "/elsewhere", s.other);
        s.MakeLink(s.base + "/elsewhere", s.Folder(), s.user);
    }) << "он принадлежит другому пользователю";
    QTest::newRow("another user's link to the user's folder") << Prepare([](const Scene& s) {
        s.MakeFolder(s.base + "/elsewhere", s.user, 0700);
        s.MakeLink(s.base + "/elsewhere", s.Folder(), s.other);
    }) << "это ссылка другого пользователя";
    QTest::newRow("the user's, in a folder others may write into") << Prepare([](const Scene& s) {
        s.Own(s.base, 0, 0777);
        s.MakeFolder(s.Folder(), s.user, 0700);
    }) << "могут писать другие пользователи";
    QTest::newRow("the user's, in a folder the group may write into") << Prepare([](const Scene& s) {
        s.Own(s.base, s.user, 0770);
        s.MakeFolder(s.Folder(), s.user, 0700);
    }) << "могут писать другие пользователи";
    QTest::newRow("the user's, in a folder of another user") << Prepare([](const Scene& s) {
        s.Own(s.base, s.other, 0755);
        s.MakeFolder(s.Folder(), s.user, 0700);
    }) << "над ним принадлежит другому пользователю";
}

void SettingsFolderTest::folderOfOthersIsRefused()
{
    QFETCH(Prepare, prepare);
    QFETCH(QString, reason);
    const std::optional<Scene> scene = SceneForThisRun(prepare);
    if (!scene)
        return;

    // The planted playlist names a file that is there: read, it would fill the list.
    WindowFixture fixture([&](WindowFixture&) { qputenv("XDG_CONFIG_HOME", scene->Home().toUtf8()); });
    TForm1& window = *fixture.window;
    window.FormActivate();
    QCOMPARE(fixture.dialogs.Errors.size(), 1);
    const QString& message = fixture.dialogs.Errors[0];
    QVERIFY2(message.contains(scene->Folder()) && message.contains(reason), qPrintable(message));
    QVERIFY(window.Panel3->isHidden());
    QCOMPARE(window.ListBox1->Count(), 0);

    window.ListBox1->AddItems({scene->Home() + "/notes.txt"});
    window.RadioButton3->click();
    window.FormClose();
    QCOMPARE(fixture.dialogs.Errors.size(), 1);
    QVERIFY(!window.SaveFailedAtClose);
    QCOMPARE(Contents(scene->Home() + "/notes.txt"), kNotes);
    QCOMPARE(Contents(scene->Home() + "/profile"), kProfile);
}

// The other user may rename entries of a shared folder above the settings folder: while the player
// runs, the settings folder is moved away and a link to the user's home put in its place. The
// close must not write there; the start already refuses a folder whose way others may change.
void SettingsFolderTest::folderSwappedForALinkWhileRunningRedirectsNothing()
{
    const std::optional<Scene> scene = SceneForThisRun([](const Scene& s) {
        s.MakeFolder(s.base + "/shared", 0, 0777);
    });
    if (!scene)
        return;

    const QString shared = scene->base + "/shared";
    WindowFixture fixture([&](WindowFixture&) { qputenv("XDG_CONFIG_HOME", shared.toUtf8()); });
    TForm1& window = *fixture.window;
    window.FormActivate();
    window.ListBox1->AddItems({"/music/a.mp3"});

    QVERIFY(QDir().rename(shared + "/brovex-player", shared + "/moved-away"));
    QVERIFY(QFile::link(scene->Home(), shared + "/brovex-player"));
    window.FormClose();

    QVERIFY(!QFile::exists(scene->Home() + "/mptemp.m3u"));
    QVERIFY(!QFile::exists(scene->Home() + "/mpsett.ini"));
    QVERIFY(!fixture.dialogs.Errors.isEmpty());
    QVERIFY2(fixture.dialogs.Errors[0].contains("в каталог " + shared + " над ним могут писать другие пользователи"),
             qPrintable(fixture.dialogs.Errors.join('\n')));
}

void SettingsFolderTest::linksAreWrittenThroughOnlyWhenTheUsersOwn_data()
{
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<bool>("writtenThrough");

    QTest::newRow("links planted by another user") << Prepare([](const Scene& s) {
        s.MakeFolder(s.Folder(), s.user, 0700);
        s.PlantLinks(s.Folder(), s.other);
    }) << false;
    QTest::newRow("the user's links to the user's files") << Prepare([](const Scene& s) {
        s.MakeFolder(s.Folder(), s.user, 0700);
        s.PlantLinks(s.Folder(), s.user);
    }) << true;
    QTest::newRow("the user's links to files of another user") << Prepare([](const Scene& s) {
        s.MakeFolder(s.Folder(), s.user, 0700);
        s.PlantLinks(s.Folder(), s.user);
        // Files the user may write, but not the user's own.
        s.Own(s.Home() + "/notes.txt", s.other, 0666);
        s.Own(s.Home() + "/profile", s.other, 0666);
    }) << false;
    QTest::newRow("the user's links in the user's folder that is a link") << Prepare([](const Scene& s) {
        s.MakeFolder(s.Home() + "/real", s.user, 0700);
        s.MakeLink(s.Home() + "/real", s.Folder(), s.user);
        s.PlantLinks(s.Home() + "/real", s.user);
    }) << true;
}

void SettingsFolderTest::linksAreWrittenThroughOnlyWhenTheUsersOwn()
{
    QFETCH(Prepare, prepare);
    QFETCH(bool, writtenThrough);
    const std::optional<Scene> scene = SceneForThisRun(prepare);
    if (!scene)
        return;

    WindowFixture fixture([&](WindowFixture&) { qputenv("XDG_CONFIG_HOME", scene->Home().toUtf8()); });
    TForm1& window = *fixture.window;
    window.FormActivate();
    window.ListBox1->AddItems({"/music/a.mp3"});
    window.RadioButton3->click();
    window.FormClose();
    QVERIFY2(fixture.dialogs.Errors.isEmpty(), qPrintable(fixture.dialogs.Errors.join('\n')));

    const QString playlist = scene->Folder() + "/mptemp.m3u";
    const QString settings = scene->Folder() + "/mpsett.ini";
    // The notes, read as a last-run playlist, are a line that names no file: it is kept in its
    // place, as an entry whose drive is not mounted is.
    QCOMPARE(Contents(playlist), scene->Folder().toUtf8() + "/the user's notes\r\n/music/a.mp3\r\n");
    QCOMPARE(TIniFile(settings).ReadInteger("MP", "povtor", 0), 10);
    QCOMPARE(QFileInfo(playlist).isSymLink(), writtenThrough);
    QCOMPARE(QFileInfo(settings).isSymLink(), writtenThrough);
    if (!writtenThrough) {
        QCOMPARE(Contents(scene->Home() + "/notes.txt"), kNotes);
        QCOMPARE(Contents(scene->Home() + "/profile"), kProfile);
    }
}

void SettingsFolderTest::configHomeThatIsNotAbsoluteIsIgnored_data()
{
    QTest::addColumn<QByteArray>("configHome");
    QTest::newRow("relative") << QByteArray("config");
    QTest::newRow("empty") << QByteArray("");
}

// An XDG_CONFIG_HOME that is not an absolute path means ~/.config, never a folder under the one the
// player was started from.
void SettingsFolderTest::configHomeThatIsNotAbsoluteIsIgnored()
{
    QFETCH(QByteArray, configHome);
    QTemporaryDir home;
    QTemporaryDir startFolder;
    const QString previousFolder = QDir::currentPath();
    const QByteArray previousHome = qgetenv("HOME");
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(previousFolder);
        qputenv("HOME", previousHome);
        qunsetenv("XDG_CONFIG_HOME");
    });
    QVERIFY(QDir::setCurrent(startFolder.path()));
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", configHome);

    QCOMPARE(SettingsFolder(), home.path() + "/.config/brovex-player");
    QVERIFY(QFileInfo(home.path() + "/.config/brovex-player").isDir());
    QCOMPARE(QDir(startFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

PLAYER_TEST_MAIN(SettingsFolderTest)
#include "test_settings_folder.moc"
