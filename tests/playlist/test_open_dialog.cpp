// The real open dialogs (Qt's file dialog) with the window's own settings, answered the way a
// user answers them: several files at once, a typed name of a file that does not exist yet, and
// a symbolic link.
#include "platform/QtDialogs.h"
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
                                              QStringLiteral("другие медиа (*.oga *.opus *.flac *.m4a *.aac *.wv "
                                                             "*.ape *.mka *.mp4 *.mkv *.webm *.midi *.rmi)"),
                                              QStringLiteral("м3у8 плей лист (*.m3u8)")}));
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
};

PLAYER_TEST_MAIN(OpenDialogTest)
#include "test_open_dialog.moc"
