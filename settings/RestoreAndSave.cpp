#include "app/TForm1.h"

#include "platform/core/PlatformError.h"
#include "platform/files/FileSearch.h"
#include "platform/files/IniFile.h"
#include "platform/files/MoveAside.h"
#include "platform/files/SafeFile.h"
#include "platform/files/SettingsFolder.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <utility>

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
        m_dialogs.ShowError(QStringLiteral("Файл настроек %1 не удалось прочитать целиком (%2). Он "
                                           "сохранён как %3, а при закрытии будет записан новый.")
                                .arg(path, reason, aside));
    } catch (const PlatformError& error) {
        m_dialogs.ShowError(error.Message());
    }
}

// The restore at the first activation, step by step. A foreign settings folder skips it all; the
// start-up panel goes in every case. The entries of the last list are looked for on disk away from
// the window's thread: the window is in use at once, and the list, the autoplay and the files given
// to the program come when the look answers (at once, unless a drive does not answer).
void TForm1::FormActivate()
{
    if (AcceptSettingsFolder()) {
        RemoveTemporariesOfKilledSaves();
        ReadSettingsFile();
        ShowRestoredModes();
        RestoreLastRunPlaylist();
    } else {
        FinishRestore();
    }
    Panel3->hide();
}

// A folder that others control is not touched in this run: the player starts with the defaults,
// says once why, and saves nothing at close. A second window on the same folder (the first did
// not answer the launch in time) keeps the first window's settings and last playlist as they are:
// it says so now, and saves its own list beside them at close.
bool TForm1::AcceptSettingsFolder()
{
    const QString refusal = m_settingsFolder->Refusal();
    if (!refusal.isEmpty()) {
        m_settingsFolderRefused = true;
        m_dialogs.ShowError(refusal);
        return false;
    }
    if (m_settingsFolder->HeldByAnotherWindow())
        m_dialogs.ShowMessage(QStringLiteral("Плеер уже открыт в другом окне с каталогом настроек %1. Это второе "
                                             "окно не тронет настройки и плейлист того окна: при закрытии оно "
                                             "сохранит свой плейлист рядом, в отдельный файл.").arg(SystemDir));
    return true;
}

// A save that was killed half-way leaves its temporary file behind; nothing else removes it.
void TForm1::RemoveTemporariesOfKilledSaves()
{
    RemoveLeftoverTemporaryFiles(m_settingsFolder->File(kSettingsFile));
    RemoveLeftoverTemporaryFiles(m_settingsFolder->File(kLastRunPlaylist));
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

// The playlist comes back as the last run left it, its first entry selected; then the autoplay,
// and the files given to the program.
void TForm1::RestoreLastRunPlaylist()
{
    const QString lastRun = LastRunPlaylist(SystemDir);
    if (!FileExists(lastRun)) {
        AutoPlayAtStart();
        FinishRestore();
        return;
    }
    m_lastRunPending = true;
    FindThenAdd([lastRun, base = SystemDir + QStringLiteral("/")] {
        FoundEntries found;
        try {
            FindPlaylistEntries(lastRun, base, found, true);
        } catch (const PlatformError& error) {
            found.Error = error.Message();
        }
        return found;
    }, [this](const FoundEntries& found) { RestoreFoundEntries(found); });
}

void TForm1::RestoreFoundEntries(const FoundEntries& found)
{
    m_lastRunPending = false;
    const auto finish = qScopeGuard([this] { FinishRestore(); });
    if (!std::exchange(m_lastRunForgotten, false)) {
        if (found.Error) {
            // Reported once; the file is kept and moved aside at close instead of overwritten.
            m_lastRunPlaylistUnreadable = true;
            m_dialogs.ShowError(*found.Error);
        }
        m_absentAtRestore = found.Absent;
        ListBox3->AddItems(found.Paths);
        MoveStagedEntriesToPlaylist();
        ListBox2->SetItemIndex(0);
        ListBox1->SetItemIndex(0);
        // Those who follow the list learn of it, as of any change.
        if (!found.Paths.isEmpty())
            PlaylistEdited();
        AwaitEntriesAbsentAtRestore();
    }
    AutoPlayAtStart();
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
            // The keys go to the file together: a crash while saving leaves the old settings or the
            // new ones, never some of each.
            TIniFile settings(m_settingsFolder->File(kSettingsFile));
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
    }

    RestoreStartVolume();

    // While the last list is still being looked for, the file holds the user's list, untouched.
    if (folderHeld && !(m_lastRunPending && !m_lastRunForgotten)) {
        try {
            if (m_lastRunPlaylistUnreadable && !secondWindow)
                MoveAside(LastRunPlaylist(SystemDir), QStringLiteral("unreadable"));
            const FileInFolder lastRun = m_settingsFolder->File(secondWindow ? SecondWindowPlaylist() : kLastRunPlaylist);
            QString leftOutNote;
            WriteFileAtomically(lastRun, PlaylistFileText(lastRun.path, LastRunEntries(), leftOutNote));
            if (!leftOutNote.isEmpty())
                notes.append(leftOutNote);
            if (secondWindow)
                notes.append(QStringLiteral("Это было второе окно с каталогом настроек %1: его плейлист сохранён "
                                            "как %2, а настройки и плейлист первого окна остались как были.")
                                 .arg(SystemDir, lastRun.path));
        } catch (const PlatformError& error) {
            failures.append(error.Message());
        }
    }

    m_settingsFolder->LetGo();
    SaveFailedAtClose = !failures.isEmpty();
    if (!failures.isEmpty() || !notes.isEmpty())
        m_dialogs.ShowError((notes + failures).join(u'\n'));
}
