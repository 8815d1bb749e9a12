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
const QString kSettingsFile = QStringLiteral("mpsett.ini");
const QString kLastRunPlaylist = QStringLiteral("mptemp.m3u");

QString LastRunPlaylist(const QString& settingsFolder)
{
    return settingsFolder + u'/' + kLastRunPlaylist;
}

} // namespace

// Where a second window saves its list: the first name "mptemp-window-N.m3u" (N from 2) not yet
// taken, so that neither the first window's list nor an earlier second window's is replaced.
QString TForm1::SecondWindowPlaylist() const
{
    for (int number = 2;; ++number) {
        const QString name = QStringLiteral("mptemp-window-%1.m3u").arg(number);
        if (!FileExists(SystemDir + u'/' + name))
            return name;
    }
}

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
        m_dialogs.ShowError(QStringLiteral("The settings file %1 could not be read whole (%2). It was "
                                           "kept as %3, and a new one is written at close.")
                                .arg(path, reason, aside));
    } catch (const PlatformError& error) {
        m_dialogs.ShowError(error.Message());
    }
}

void TForm1::FormActivate()
{
    // A folder that others control is not touched in this run: the player starts with the
    // defaults, says once why, and saves nothing at close.
    const QString refusal = m_settingsFolder->Refusal();
    if (!refusal.isEmpty()) {
        m_settingsFolderRefused = true;
        m_dialogs.ShowError(refusal);
        Panel3->hide();
        return;
    }
    // A second window on the same folder (the first did not answer the launch in time) keeps the
    // first window's settings and last playlist as they are: it says so now, and saves its own
    // list beside them at close.
    if (m_settingsFolder->HeldByAnotherWindow())
        m_dialogs.ShowMessage(QStringLiteral("Another window of the player is open on the settings folder %1. "
                                             "This second window leaves that window's settings and playlist as "
                                             "they are: at its close, its own playlist is saved beside them in a "
                                             "file of its own.").arg(SystemDir));
    // A save that was killed half-way leaves its temporary file behind; nothing else removes it.
    RemoveLeftoverTemporaryFiles(m_settingsFolder->File(kSettingsFile));
    RemoveLeftoverTemporaryFiles(m_settingsFolder->File(kLastRunPlaylist));

    {
        // A settings file that is missing, unreadable or garbage gives the defaults, silently.
        const TIniFile settings(Button1->text());
        RestoreWindowPosition(QPoint(settings.ReadInteger(kForm, QStringLiteral("left"), 0),
                                     settings.ReadInteger(kForm, QStringLiteral("top"), 0)));
        RandomOrder = settings.ReadBool(kModes, QStringLiteral("random"), false);
        RepeatMode = settings.ReadInteger(kModes, QStringLiteral("povtor"), 0);
        ShowFullPaths = settings.ReadBool(kModes, QStringLiteral("list"), false);
        AutoPlay = settings.ReadBool(kModes, QStringLiteral("autoplay"), false);
        // A settings file that cannot be read whole would refuse every save, run after run: it is
        // moved aside now, reported once, and the close writes a new one in its place.
        if (!settings.NotFullyRead().isEmpty() && FileExists(Button1->text()))
            MoveSettingsFileAside(settings.NotFullyRead());

        if (ShowFullPaths) {
            ListBox2->hide();
            ListBox1->show();
            Image10->LoadFromResourceName(QStringLiteral("P"));
        }
        // Turning a radio button on runs its click handler, which sets the same mode again.
        if (RepeatMode == 10) {
            RadioButton3->setChecked(true);
            RadioButton3Click();
        }
    }
    if (RandomOrder)
        Image9->LoadFromResourceName(QStringLiteral("RND1"));
    // Any other value keeps "повтор списка" on, and RepeatMode keeps the value read.
    if (RepeatMode == 1) {
        RadioButton1->setChecked(true);
        RadioButton1Click();
    }

    const QString lastRun = LastRunPlaylist(SystemDir);
    if (FileExists(lastRun)) {
        try {
            LoadPlaylistFile(lastRun, SystemDir + QStringLiteral("/"));
        } catch (const PlatformError& error) {
            // Reported once; the file is kept and moved aside at close instead of overwritten.
            m_lastRunPlaylistUnreadable = true;
            m_dialogs.ShowError(error.Message());
        }
        MoveStagedEntriesToPlaylist();
        ListBox2->SetItemIndex(0);
        ListBox1->SetItemIndex(0);
    }

    // Files given to the program open and play right after the restore: the last list does not
    // start first.
    if (AutoPlay && !OpensFilesAtRestore()) {
        // A first track that cannot be played is reported, and the player still opens for use.
        try {
            PlayCurrent();
        } catch (const PlatformError& error) {
            m_dialogs.ShowError(error.Message());
        }
    }
    Panel3->hide();
}

void TForm1::FormClose()
{
    ResetDisplay();
    if (m_settingsFolderRefused) {
        RestoreStartVolume();
        return;
    }

    // A file that cannot be written does not stop the steps after it: they still run, and every
    // failure is reported together, once, before the program ends. Both files are written into the
    // folder held since the start, so a folder renamed or swapped for a link meanwhile redirects
    // nothing; a folder removed meanwhile is made again first.
    QStringList failures;
    QStringList notes;
    bool folderHeld = true;
    try {
        if (const QString note = m_settingsFolder->HoldAgainIfGone(); !note.isEmpty())
            notes.append(note);
    } catch (const PlatformError& error) {
        failures.append(error.Message());
        folderHeld = false;
    }
    const bool secondWindow = m_settingsFolder->HeldByAnotherWindow();
    if (folderHeld && !secondWindow) {
        try {
            // The six keys go to the file together: a crash while saving leaves the old settings or
            // the new ones, never some of each.
            TIniFile settings(m_settingsFolder->File(kSettingsFile));
            const QPoint position = WindowPositionToSave();
            settings.WriteIntegers({
                {kForm, QStringLiteral("left"), position.x()},
                {kForm, QStringLiteral("top"), position.y()},
                {kModes, QStringLiteral("random"), RandomOrder},
                {kModes, QStringLiteral("povtor"), RepeatMode},
                {kModes, QStringLiteral("list"), ShowFullPaths},
                {kModes, QStringLiteral("autoplay"), AutoPlay},
            });
        } catch (const PlatformError& error) {
            failures.append(error.Message());
        }
    }

    RestoreStartVolume();

    if (folderHeld) {
        try {
            if (m_lastRunPlaylistUnreadable && !secondWindow)
                MoveAside(LastRunPlaylist(SystemDir), QStringLiteral("unreadable"));
            const FileInFolder lastRun = m_settingsFolder->File(secondWindow ? SecondWindowPlaylist() : kLastRunPlaylist);
            QString leftOutNote;
            WriteFileAtomically(lastRun, PlaylistFileText(lastRun.path, leftOutNote));
            if (!leftOutNote.isEmpty())
                notes.append(leftOutNote);
            if (secondWindow)
                notes.append(QStringLiteral("This was a second window on the settings folder %1: its playlist "
                                            "was saved as %2, and the first window's settings and playlist were "
                                            "left as they are.").arg(SystemDir, lastRun.path));
        } catch (const PlatformError& error) {
            failures.append(error.Message());
        }
    }

    m_settingsFolder->LetGo();
    SaveFailedAtClose = !failures.isEmpty();
    if (!failures.isEmpty() || !notes.isEmpty())
        m_dialogs.ShowError((notes + failures).join(u'\n'));
}
