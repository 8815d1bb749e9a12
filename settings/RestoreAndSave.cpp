#include "app/TForm1.h"

#include "platform/core/PlatformError.h"
#include "platform/files/FileSearch.h"
#include "platform/files/IniFile.h"
#include "platform/files/MoveAside.h"
#include "platform/files/SafeFile.h"
#include "platform/files/SettingsFolder.h"

#include <QFileInfo>

// What the player remembers from one run to the next: the window position and the four play
// modes in the settings file (its path is Button1's caption), the playlist in the last-run
// playlist next to it. Both are read at the first activation and written at close; in between
// every change lives in memory only.

namespace {

const QString kForm = QStringLiteral("Form");
const QString kModes = QStringLiteral("MP");

QString LastRunPlaylist(const QString& settingsFolder)
{
    return settingsFolder + QStringLiteral("/mptemp.m3u");
}

} // namespace

// A last-run playlist will be restored: the engine starts now, beside the window's own start, so
// that the first track (played at once with autoplay, or at the first Play) does not wait for it.
// Without one nothing is loaded, and the program stays small at idle.
void TForm1::StartEngineForLastPlaylist()
{
    if (QFileInfo(LastRunPlaylist(SystemDir)).size() > 0)
        MediaPlayer1.StartEngineAhead();
}

void TForm1::MoveSettingsFileAside(const QString& reason)
{
    const QString path = Button1->text();
    try {
        const QString aside = MoveAside(path, QStringLiteral("unreadable"));
        m_dialogs.ShowError(QStringLiteral("Файл настроек %1 не удалось прочитать целиком (%2). Он "
                                           "сохранён как %3, а при закрытии будет записан новый.")
                                .arg(path, reason, aside));
    } catch (const PlatformError& error) {
        m_dialogs.ShowError(error.Message());
    }
}

// The restore at the first activation, step by step. A foreign settings folder skips it all; the
// start-up panel goes in every case.
void TForm1::FormActivate()
{
    if (AcceptSettingsFolder()) {
        RemoveTemporariesOfKilledSaves();
        ReadSettingsFile();
        ShowRestoredModes();
        RestoreLastRunPlaylist();
        AutoPlayAtStart();
    }
    Panel3->hide();
}

// A folder that others control is not touched in this run: the player starts with the defaults,
// says once why, and saves nothing at close.
bool TForm1::AcceptSettingsFolder()
{
    const QString refusal = SettingsFolderRefusal(SystemDir);
    if (refusal.isEmpty())
        return true;
    m_settingsFolderRefused = true;
    m_dialogs.ShowError(refusal);
    return false;
}

// A save that was killed half-way leaves its temporary file behind; nothing else removes it.
void TForm1::RemoveTemporariesOfKilledSaves()
{
    RemoveLeftoverTemporaryFiles(Button1->text());
    RemoveLeftoverTemporaryFiles(LastRunPlaylist(SystemDir));
}

// The window's position and the four modes. A settings file that is missing, unreadable or garbage
// gives the defaults, silently.
void TForm1::ReadSettingsFile()
{
    const TIniFile settings(Button1->text());
    RestoreWindowPosition(QPoint(settings.ReadInteger(kForm, QStringLiteral("left"), 0),
                                 settings.ReadInteger(kForm, QStringLiteral("top"), 0)));
    RandomOrder = settings.ReadBool(kModes, QStringLiteral("random"), false);
    RepeatMode = static_cast<Repeat>(
        settings.ReadInteger(kModes, QStringLiteral("povtor"), static_cast<int>(Repeat::List)));
    ShowFullPaths = settings.ReadBool(kModes, QStringLiteral("list"), false);
    AutoPlay = settings.ReadBool(kModes, QStringLiteral("autoplay"), false);
    RestoreKeptBetweenRuns(settings);
    // A settings file that cannot be read whole would refuse every save, run after run: it is
    // moved aside now, reported once, and the close writes a new one in its place.
    if (!settings.NotFullyRead().isEmpty() && FileExists(Button1->text()))
        MoveSettingsFileAside(settings.NotFullyRead());
}

// The controls show the modes read; those left at their defaults are not touched.
void TForm1::ShowRestoredModes()
{
    if (ShowFullPaths) {
        ListBox2->hide();
        ListBox1->show();
        ShowNormalImage(Image10);
    }
    // Turning a radio button on runs its click handler, which sets the same mode again.
    if (RepeatMode == Repeat::None) {
        RadioButton3->setChecked(true);
        RadioButton3Click();
    }
    if (RandomOrder)
        ShowNormalImage(Image9);
    // Any other value keeps "повтор списка" on, and RepeatMode keeps the value read.
    if (RepeatMode == Repeat::Track) {
        RadioButton1->setChecked(true);
        RadioButton1Click();
    }
}

// The playlist comes back as the last run left it, its first entry selected.
void TForm1::RestoreLastRunPlaylist()
{
    const QString lastRun = LastRunPlaylist(SystemDir);
    if (!FileExists(lastRun))
        return;
    try {
        LoadPlaylistFile(lastRun, SystemDir + QStringLiteral("/"), &m_absentAtRestore);
    } catch (const PlatformError& error) {
        // Reported once; the file is kept and moved aside at close instead of overwritten.
        m_lastRunPlaylistUnreadable = true;
        m_dialogs.ShowError(error.Message());
    }
    MoveStagedEntriesToPlaylist();
    ListBox2->SetItemIndex(0);
    ListBox1->SetItemIndex(0);
}

// Files given to the program open and play right after the restore: the last list does not start
// first.
void TForm1::AutoPlayAtStart()
{
    if (!AutoPlay || OpensFilesAtRestore())
        return;
    // A first track that cannot be played is reported, and the player still opens for use.
    try {
        PlayCurrent();
    } catch (const PlatformError& error) {
        m_dialogs.ShowError(error.Message());
    }
}

void TForm1::FormClose()
{
    ResetDisplay();
    if (m_settingsFolderRefused) {
        RestoreStartVolume();
        return;
    }

    // A file that cannot be written does not stop the steps after it: they still run, and every
    // failure is reported together, once, before the program ends.
    QStringList failures;
    try {
        // The keys go to the file together: a crash while saving leaves the old settings or
        // the new ones, never some of each.
        TIniFile settings(Button1->text());
        const QPoint position = WindowPositionToSave();
        settings.WriteValues(QList<TIniFile::Setting> {
            {kForm, QStringLiteral("left"), position.x()},
            {kForm, QStringLiteral("top"), position.y()},
            {kModes, QStringLiteral("random"), RandomOrder},
            {kModes, QStringLiteral("povtor"), static_cast<int>(RepeatMode)},
            {kModes, QStringLiteral("list"), ShowFullPaths},
            {kModes, QStringLiteral("autoplay"), AutoPlay},
        } + KeptBetweenRuns());
    } catch (const PlatformError& error) {
        failures.append(error.Message());
    }

    RestoreStartVolume();

    try {
        const QString lastRun = LastRunPlaylist(SystemDir);
        if (m_lastRunPlaylistUnreadable)
            MoveAside(lastRun, QStringLiteral("unreadable"));
        WritePlaylistFile(lastRun, LastRunEntries());
    } catch (const PlatformError& error) {
        failures.append(error.Message());
    }

    SaveFailedAtClose = !failures.isEmpty();
    if (SaveFailedAtClose)
        m_dialogs.ShowError(failures.join(u'\n'));
}
