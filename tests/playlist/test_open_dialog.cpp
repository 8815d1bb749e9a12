// The real open dialogs (Qt's file dialog) with the window's own settings, answered the way a
// user answers them: several files at once, a typed name of a file that does not exist yet, and
// a symbolic link; the folders the dialogs start in; the plain message box.
#include "platform/dialogs/QtDialogs.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

namespace {

// Calls act with the first modal dialog of type Dialog that shows, from inside its event loop.
template <typename Dialog>
void WhenShown(const std::function<void(Dialog&)>& act)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(*dialog);
        }
    });
    poll->start();
}

// Closes the dialogs still open after ten seconds, so that a test fails instead of hanging.
class ClosesStuckDialogs {
public:
    ClosesStuckDialogs()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            while (QWidget* stuck = QApplication::activeModalWidget())
                stuck->close();
        });
        m_timer.start(10000);
    }

private:
    QTimer m_timer;
};

QLineEdit& NameEdit(QFileDialog& dialog)
{
    return *dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QPushButton& OpenButton(QFileDialog& dialog)
{
    return *dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
}

// Types the names, quoted, and presses Enter.
void TypeAndEnter(QFileDialog& dialog, const QStringList& names)
{
    NameEdit(dialog).setText('"' + names.join(QStringLiteral("\" \"")) + '"');
    QTest::keyClick(&NameEdit(dialog), Qt::Key_Return);
}

} // namespace

class OpenDialogTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    QString At(const QString& name) const { return m_folder.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        for (const char* name : {"a.mp3", "b.wav", ".hidden.mp3"}) {
            QFile file(At(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(At("a.mp3"), At("link.mp3")));
    }

    void opensOnAllFilesAndTakesSeveral()
    {
        WindowFixture fixture;
        QtDialogs dialogs;
        ClosesStuckDialogs watchdog;
        QString title;
        QString filter;
        QStringList filters;
        WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            filter = dialog.selectedNameFilter();
            filters = dialog.nameFilters();
            TypeAndEnter(dialog, {At("b.wav"), At(".hidden.mp3"), At("a.mp3")});
        });
        const std::optional<QStringList> chosen = dialogs.OpenFiles(fixture.window->OpenDialog1.Options);
        QCOMPARE(title, QStringLiteral("Этот режим НЕ добавляет папки !!!"));
        QCOMPARE(filter, QStringLiteral("любые филы (*)"));
        QCOMPARE(filters.mid(8), QStringList({QStringLiteral("любые филы (*)"),
                                              QStringLiteral("другие медиа (*.cda *.oga *.opus *.flac *.m4a *.aac *.wv "
                                                             "*.ape *.mka *.mp4 *.mkv *.webm *.midi *.rmi)"),
                                              QStringLiteral("другие плей листы (*.m3u8)")}));
        QCOMPARE(chosen, QStringList({At("b.wav"), At(".hidden.mp3"), At("a.mp3")}));
    }

    void linkIsReturnedAsItself()
    {
        WindowFixture fixture;
        QtDialogs dialogs;
        ClosesStuckDialogs watchdog;
        WhenShown<QFileDialog>([&](QFileDialog& dialog) { TypeAndEnter(dialog, {At("link.mp3")}); });
        QCOMPARE(dialogs.OpenFiles(fixture.window->OpenDialog1.Options), QStringList {At("link.mp3")});
    }

    // The opening dialog asks before it returns a name that does not exist; a "no" keeps it open.
    void typedMissingNameAfterCreatePrompt_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("returned");
        QTest::newRow("create it") << QMessageBox::Yes << true;
        QTest::newRow("do not") << QMessageBox::No << false;
    }

    void typedMissingNameAfterCreatePrompt()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, returned);
        WindowFixture fixture;
        QtDialogs dialogs;
        ClosesStuckDialogs watchdog;
        QString question;
        bool stillOpen = false;
        WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            WhenShown<QMessageBox>([&](QMessageBox& box) {
                question = box.text();
                box.button(answer)->click();
            });
            TypeAndEnter(dialog, {At("new song.mp3")});
            stillOpen = dialog.isVisible();
            if (stillOpen)
                dialog.reject();
        });
        const std::optional<QStringList> chosen = dialogs.OpenFiles(fixture.window->OpenDialog1.Options);
        QVERIFY2(question.contains(QStringLiteral("new song.mp3")), qPrintable(question));
        if (returned) {
            QCOMPARE(chosen, QStringList {At("new song.mp3")});
        } else {
            QVERIFY(stillOpen);
            QCOMPARE(chosen, std::nullopt);
        }
        QVERIFY(!QFile::exists(At("new song.mp3")));
    }

    // The adding dialog returns a typed name at once, and its Open button takes it too.
    void addingDialogReturnsTypedNameWithoutQuestion()
    {
        WindowFixture fixture;
        QtDialogs dialogs;
        ClosesStuckDialogs watchdog;
        bool openEnabled = false;
        WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            NameEdit(dialog).setText(At("typed.wav"));
            openEnabled = OpenButton(dialog).isEnabled();
            OpenButton(dialog).click();
        });
        const std::optional<QStringList> chosen = dialogs.OpenFiles(fixture.window->OpenDialog2.Options);
        QVERIFY(openEnabled);
        QCOMPARE(chosen, QStringList {At("typed.wav")});
    }

    // A message is the plain box with OK and no icon, centred on the screen, not over the window.
    void messageBoxIsPlainAndCentredOnTheScreen()
    {
        QWidget owner;
        owner.setGeometry(10, 10, 200, 150);
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        QtDialogs dialogs;
        ClosesStuckDialogs watchdog;
        QMessageBox::Icon icon = QMessageBox::Information;
        QMessageBox::StandardButtons buttons;
        QString title;
        QPoint centre;
        WhenShown<QMessageBox>([&](QMessageBox& box) {
            icon = box.icon();
            buttons = box.standardButtons();
            title = box.windowTitle();
            centre = box.frameGeometry().center();
            box.button(QMessageBox::Ok)->click();
        });
        dialogs.ShowMessage(QStringLiteral("Автопроигрывание при старте включено"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, QMessageBox::Ok);
        QCOMPARE(title, QStringLiteral("Медиа плеер"));
        const QPoint screenCentre = owner.screen()->availableGeometry().center();
        QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("box centred at %1,%2, the screen at %3,%4")
                                .arg(centre.x()).arg(centre.y()).arg(screenCentre.x()).arg(screenCentre.y())));
    }

    // Where the dialogs start: in the folder the request names; without one, the folder dialog at
    // the user's desktop folder, the open and add dialogs in the user's music folder, the save
    // dialog at home; home where the user has no such folder.
    void startFolders_data()
    {
        QTest::addColumn<bool>("userFolders");
        QTest::newRow("desktop and music folders") << true;
        QTest::newRow("home only") << false;
    }

    void startFolders()
    {
        QFETCH(bool, userFolders);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString desktop = home.filePath(QStringLiteral("Рабочий стол"));
        const QString music = home.filePath(QStringLiteral("Музыка"));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("config")));
        QFile userDirs(home.filePath(QStringLiteral("config/user-dirs.dirs")));
        QVERIFY(userDirs.open(QIODevice::WriteOnly));
        userDirs.write("XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\nXDG_MUSIC_DIR=\"$HOME/Музыка\"\n");
        userDirs.close();
        if (userFolders) {
            QVERIFY(QDir().mkpath(desktop));
            QVERIFY(QDir().mkpath(music));
        }
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        WindowFixture fixture;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        QtDialogs dialogs;
        ClosesStuckDialogs watchdog;

        QStringList starts;
        const auto noteStart = [&] {
            WhenShown<QFileDialog>([&starts](QFileDialog& dialog) {
                starts << dialog.directory().absolutePath();
                dialog.reject();
            });
        };
        const auto in = [](FileDialogRequest request, const QString& folder) {
            request.InitialDir = folder;
            return request;
        };
        const TForm1& window = *fixture.window;
        noteStart();
        QCOMPARE(dialogs.SelectDirectory(QStringLiteral("Выберите каталог"), QString()), std::nullopt);
        noteStart();
        QCOMPARE(dialogs.OpenFiles(window.OpenDialog1.Options), std::nullopt);
        noteStart();
        QCOMPARE(dialogs.SaveFile(window.SaveDialog1.Options), std::nullopt);
        noteStart();
        QCOMPARE(dialogs.OpenFiles(in(window.OpenDialog2.Options, m_folder.path())), std::nullopt);
        noteStart();
        QCOMPARE(dialogs.SaveFile(in(window.SaveDialog1.Options, m_folder.path())), std::nullopt);
        noteStart();
        QCOMPARE(dialogs.SelectDirectory(QStringLiteral("Выберите каталог"), m_folder.path()), std::nullopt);
        qputenv("HOME", oldHome);

        const QString homePath = QDir(home.path()).absolutePath();
        QCOMPARE(starts, QStringList({userFolders ? desktop : homePath, userFolders ? music : homePath, homePath,
                                      m_folder.path(), m_folder.path(), m_folder.path()}));
    }

    // Each file dialog opens in the folder it was last confirmed in, and the folder dialog in the
    // folder added last, in this run and after a restart; a cancelled dialog changes nothing, and
    // a folder that is gone is not offered (the dialog opens where it opens the first time).
    void eachDialogOpensWhereItWasLastConfirmed()
    {
        QTemporaryDir files;
        const QString opened = files.filePath("opened"), added = files.filePath("added"),
                      saved = files.filePath("saved"), folder = files.filePath("folder");
        for (const QString& path : {opened, added, saved, folder})
            QVERIFY(QDir().mkpath(path));
        const auto useEachDialog = [](WindowFixture& fixture) {
            TForm1& window = *fixture.window;
            window.Im1Click();
            window.Image13Click();
            window.Image7Click();
            window.Image12Click();
        };

        QByteArray settings;
        {
            WindowFixture fixture;
            fixture.window->FormActivate();
            fixture.dialogs.OpenAnswers = {QStringList {opened + "/a.mp3", opened + "/b.mp3"},
                                           QStringList {added + "/c.mp3"}};
            fixture.dialogs.SaveAnswers = {saved + "/list.m3u"};
            fixture.dialogs.DirectoryAnswers = {folder};
            useEachDialog(fixture);
            // Cancelled, each once more: they open where they were confirmed.
            useEachDialog(fixture);
            QCOMPARE(fixture.dialogs.OpenRequests.size(), 4);
            QCOMPARE(fixture.dialogs.OpenRequests[0].InitialDir, QString());
            QCOMPARE(fixture.dialogs.OpenRequests[1].InitialDir, QString());
            QCOMPARE(fixture.dialogs.SaveRequests[0].InitialDir, QString());
            QCOMPARE(fixture.dialogs.DirectoryStarts[0], QString());
            QCOMPARE(fixture.dialogs.OpenRequests[2].InitialDir, opened);
            QCOMPARE(fixture.dialogs.OpenRequests[3].InitialDir, added);
            QCOMPARE(fixture.dialogs.SaveRequests[1].InitialDir, saved);
            QCOMPARE(fixture.dialogs.DirectoryStarts[1], folder);
            fixture.window->FormClose();
            QFile file(fixture.window->Button1->text());
            QVERIFY(file.open(QIODevice::ReadOnly));
            settings = file.readAll();
        }
        const auto restarted = [&] {
            return std::make_unique<WindowFixture>([&](WindowFixture& fixture) {
                QVERIFY(QDir().mkpath(fixture.SettingsFolder()));
                QFile file(fixture.SettingsFolder() + "/mpsett.ini");
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(settings);
            });
        };

        auto next = restarted();
        next->window->FormActivate();
        useEachDialog(*next);
        QCOMPARE(next->dialogs.OpenRequests[0].InitialDir, opened);
        QCOMPARE(next->dialogs.OpenRequests[1].InitialDir, added);
        QCOMPARE(next->dialogs.SaveRequests[0].InitialDir, saved);
        QCOMPARE(next->dialogs.DirectoryStarts[0], folder);

        // The folders are gone at the next start: no dialog is asked to open in one of them.
        for (const QString& path : {opened, added, saved, folder})
            QVERIFY(QDir(path).removeRecursively());
        auto gone = restarted();
        gone->window->FormActivate();
        useEachDialog(*gone);
        QCOMPARE(gone->dialogs.OpenRequests[0].InitialDir, QString());
        QCOMPARE(gone->dialogs.OpenRequests[1].InitialDir, QString());
        QCOMPARE(gone->dialogs.SaveRequests[0].InitialDir, QString());
        QCOMPARE(gone->dialogs.DirectoryStarts[0], QString());
    }
};

PLAYER_TEST_MAIN(OpenDialogTest)
#include "test_open_dialog.moc"
