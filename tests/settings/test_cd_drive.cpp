// The drive audio CDs are read from: the system's until the user chooses another in the rows' menu
// (a CD drive's device or a CD image's cue sheet), kept in the settings file between runs, and
// read from there when written by hand.
#include "platform/core/NativePath.h"
#include "platform/engine/CdTrack.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QtTest>

namespace {

const QString kMenuEntry = QStringLiteral("Дисковод компакт-дисков…");

QString SettingsFile(const WindowFixture& fixture)
{
    return fixture.SettingsFolder() + "/mpsett.ini";
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot open>");
}

// The rows' menu, opened on no row, and its entry for the drive chosen.
void ChooseDriveInListMenu(TForm1& window)
{
    window.ShowListMenu(-1, window.mapToGlobal(QPoint(50, 50)));
    QMenu* shown = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "ListMenu" && widget->isVisible())
            shown = static_cast<QMenu*>(widget);
    }
    QVERIFY(shown);
    for (QAction* action : shown->actions()) {
        if (action->text() == kMenuEntry) {
            QVERIFY(action->isEnabled());
            action->trigger();
        }
    }
    shown->close();
}

} // namespace

class CdDriveTest : public QObject {
    Q_OBJECT

private slots:
    // As a new run starts: the system's drive.
    void init() { CdTrack::ChooseDrive({}); }

    // An image whose name is not UTF-8, chosen in the menu, is read from until the next run and in
    // it; the system's drive chosen again is kept in its place.
    void chosenInTheMenuAndKeptBetweenRuns()
    {
        QTemporaryDir images;
        const QString image = images.filePath(PathFromNative("disc \xE9t\xE9.cue"));
        QByteArray settings;
        {
            WindowFixture fixture;
            TForm1& window = *fixture.window;
            window.FormActivate();
            QCOMPARE(CdTrack::Drive(), QStringLiteral("/dev/cdrom"));
            // A cancelled dialog changes nothing.
            ChooseDriveInListMenu(window);
            QCOMPARE(fixture.dialogs.OpenRequests.size(), 1);
            QCOMPARE(CdTrack::Drive(), QStringLiteral("/dev/cdrom"));

            fixture.dialogs.OpenAnswers.push_back(QStringList {image});
            ChooseDriveInListMenu(window);
            // The dialog opened on the drive read then, all files shown, as a device is no image.
            const FileDialogRequest asked = fixture.dialogs.OpenRequests.last();
            QCOMPARE(asked.Title, QStringLiteral("Дисковод компакт-дисков"));
            QCOMPARE(asked.InitialDir, QStringLiteral("/dev/"));
            QCOMPARE(asked.InitialFileName, QStringLiteral("cdrom"));
            QCOMPARE(asked.FilterIndex, 2);
            QCOMPARE(CdTrack::Drive(), image);
            window.FormClose();
            settings = Contents(SettingsFile(fixture));
            QVERIFY2(settings.contains("[Brovex]\r\n") && settings.endsWith("\r\ncddrive=" + PathToNative(image) + "\r\n"),
                     settings.constData());
        }
        CdTrack::ChooseDrive({});

        WindowFixture next([&](WindowFixture& f) { MediaFixtures::WriteFileAt(SettingsFile(f), settings); });
        next.window->FormActivate();
        QCOMPARE(CdTrack::Drive(), image);
        next.dialogs.OpenAnswers.push_back(QStringList {"/dev/cdrom"});
        ChooseDriveInListMenu(*next.window);
        const FileDialogRequest asked = next.dialogs.OpenRequests.last();
        QCOMPARE(asked.InitialDir, images.path() + '/');
        QCOMPARE(asked.InitialFileName, PathFromNative("disc \xE9t\xE9.cue"));
        QCOMPARE(asked.FilterIndex, 1);
        QCOMPARE(CdTrack::Drive(), QStringLiteral("/dev/cdrom"));
        next.window->FormClose();
        settings = Contents(SettingsFile(next));
        QVERIFY2(settings.endsWith("\r\ncddrive=/dev/cdrom\r\n") && settings.count("cddrive") == 1, settings.constData());
    }

    // A drive written into the settings file by hand, its section and key in any case.
    void writtenByHand()
    {
        WindowFixture fixture([](WindowFixture& f) {
            MediaFixtures::WriteFileAt(SettingsFile(f), "[MP]\r\npovtor=0\r\n[brovex]\r\nCDDrive=/dev/sr1\r\n");
        });
        fixture.window->FormActivate();
        QCOMPARE(CdTrack::Drive(), QStringLiteral("/dev/sr1"));
    }
};

PLAYER_TEST_MAIN(CdDriveTest)
#include "test_cd_drive.moc"
