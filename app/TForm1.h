#pragma once

#include "platform/dialogs/FileDialogs.h"
#include "platform/engine/MediaPlayer.h"
#include "platform/engine/OutputVolume.h"
#include "platform/engine/TrackProbe.h"
#include "platform/files/ExistenceCheck.h"
#include "platform/files/FileLookups.h"
#include "platform/files/FolderWatch.h"
#include "platform/files/IniFile.h"
#include "playback/Repeat.h"
#include "playlist/FoundEntries.h"
#include "skin/Ticker.h"
#include "ui_TForm1Layout.h"

#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class HeldSettingsFolder;
struct THintInfo;

// The platform services a window works with. The program passes the real ones; tests pass fakes.
struct TForm1Services {
    TMediaPlayer& MediaPlayer;
    OutputVolume& Volume;
    ::Dialogs& Dialogs;
    TrackProbe& Probe;
    ExistenceCheck& Existence;
    FileLookups& Lookups;
};

// The player's one window. Its controls come from the layout (TForm1Layout.ui) under their own
// names; its event handlers are methods named after control and event; the operations they share
// are methods named for what they do. Each subsystem folder defines its own handlers and
// operations (the program's entry, which builds it, is main.cpp at the top):
//   app/       construction, layout, the routing of window events
//   playlist/  the playlist files, adding tracks, the list views
//   playback/  transport, the clock and position bar, volume and mute
//   skin/      button images and hover states (the caption ticker is skin/Ticker.h)
//   settings/  restore at the first activation, save at close, the two message buttons
class TForm1 : public QWidget, public Ui::TForm1Layout {
    Q_OBJECT

public:
    explicit TForm1(TForm1Services services, QWidget* parent = nullptr);
    ~TForm1() override;

    // --- Components without a picture -------------------------------------------------------
    TMediaPlayer& MediaPlayer1;
    TOpenDialog OpenDialog1;   // opening files in place of the playlist
    TOpenDialog OpenDialog2;   // adding files to the playlist
    TSaveDialog SaveDialog1;   // saving the playlist
    QTimer MT1;                // the 300 ms clock

    // --- Window state ----------------------------------------------------------------------------
    // The settings folder (where the settings file and the last-run playlist live).
    QString SystemDir;
    // Whether the close could not write the settings or the last-run playlist: the program's exit
    // status then says so.
    bool SaveFailedAtClose = false;
    // The playlist row whose hint is prepared, -1 for none.
    int HintItemIndex = -1;

    // Playlist
    bool ShowFullPaths = false;   // true exactly while ListBox1 (full paths) is the visible list
    QString LastFolder;           // the folder added last, where the folder dialog opens next

    // Transport and play modes
    Repeat RepeatMode = Repeat::List;
    bool RandomOrder = false;
    bool ResumeOnPlay = false;    // Pause was pressed since the last PlayCurrent: Play may resume
    bool TrackStarted = false;    // a track has been opened and started at least once
    bool AutoPlay = false;
    bool StopAfterCurrent = false; // the track playing now is the last: the player stops at its end

    // Position bar
    int TrackLength = 0;
    bool ThumbDragging = false;
    int DragLeftBound = 0;
    int DragRightBound = 0;

    // Volume
    quint32 WaveVolume = 0;
    int InitialVolume = 0;
    bool Muted = false;

    // Hover flags: the button shows its hover image and its move handler loads nothing more.
    bool Im1Hover = false;
    bool Image1Hover = false;
    bool Image2Hover = false;
    bool Image3Hover = false;
    bool Image4Hover = false;
    bool Image5Hover = false;
    bool Image6Hover = false;
    bool Image8Hover = false;
    bool Image9Hover = false;

    // The caption ticker.
    TQuarn Ticker;

    // How long the track's information waits for its file to be read before the box shows what
    // is known without it.
    int TrackReadPatienceMs = 3000;

    // --- app/ -----------------------------------------------------------------------------------
    void FormCreate();

    // The user's commands (app/Commands.cpp): every way in other than the mouse gives these, and
    // each ends as the mouse's click on its button ends.
    void Open();
    void Play();
    void Pause();
    void Stop();
    void Previous();
    void Next();
    void ToggleMute();
    void TogglePlayOrder();
    void TogglePathView();
    void AddFiles();
    void AddFolder();
    void SavePlaylist();
    void ClearPlaylist();
    void ToggleAutoPlay();
    void ShowCredits();
    // Commands the window has only as a sequence of clicks.
    void PlayOrResume();
    void PausePlaying();
    void TogglePlayPause();
    void SetRepeatMode(Repeat mode);
    void SetRandomOrder(bool on);
    void SetMuted(bool on);
    void SetPathView(bool on);
    void SetOutputLevel(int level);
    void PlayEntry(int index);
    void BringToFront();
    void SeekTo(qint64 position); // playback/PositionBar.cpp
    // Editing the list (playlist/ListEdits.cpp): each is one change that UndoListChange takes back
    // and RedoListChange makes again.
    void RemoveEntry(int index);
    void RemoveMissingEntries();
    void MoveEntry(int from, int to);
    void UndoListChange();
    void RedoListChange();
    void ToggleStopAfterCurrent();
    void JumpToEntry();               // playlist/JumpDialog.cpp
    void ShowTrackInfo(int index);    // playlist/TrackInfo.cpp
    void OpenEntryFolder(int index);  // playlist/ListMenu.cpp

    // The entry whose track the player has open, -1 when it is none (nothing played yet, or the
    // entry was taken out of the list while its track plays on).
    int PlayingEntry() const { return m_playingEntry; }
    // Runs after every change of the list's entries, whatever made it.
    void PlaylistEdited();

    // --- playlist/ ------------------------------------------------------------------------------
    // Stages a playlist's entries in ListBox3, read on the caller's thread (the ways of adding find
    // them away from the window's thread).
    void LoadPlaylistFile(const QString& path, const QString& baseFolder);
    void SavePlaylistFile(const QString& path);
    // A playlist file's text for path, one line per entry. Entries whose names cannot be one line
    // (a line break, a NUL) are left out, and leftOutNote then says so.
    QByteArray PlaylistFileText(const QString& path, const QStringList& entries, QString& leftOutNote) const;
    void MoveStagedEntriesToPlaylist();
    void Image7Click();

    // Runs find away from the window's thread (m_lookups), then add with what it found, on the
    // window's thread, after the additions asked before it (AddTracks.cpp).
    void FindThenAdd(std::function<FoundEntries()> find, std::function<void(const FoundEntries&)> add);
    void AppendFoundEntries(const FoundEntries& found);
    void OpenInPlaceOfPlaylist(const std::function<bool()>& choose,
                               const std::function<std::function<FoundEntries()>()>& chosen, bool countAlways = false);
    // Learns the row of the first entry an addition added, once the entries are there.
    using AfterAdding = std::function<void(int firstAdded)>;
    void OpenGivenPaths(const QStringList& paths, bool enqueue, const AfterAdding& added = {});
    // Files from outside the window: this launch's command line, or a later launch's hand-over.
    // Before the restored list is known they wait for it.
    void OpenFiles(const QStringList& paths, bool enqueue, const AfterAdding& added = {});
    bool OpensFilesAtRestore() const;
    void WMDropFiles(const QStringList& paths);
    // Where the window looks at the disk away from its thread (MPRIS looks there too).
    FileLookups& Lookups() { return m_lookups; }
    void Im1Click();
    void Image12Click();
    void Image13Click();

    void ListBox1Click();
    void ListBox2Click();
    void ListBox1DblClick();
    void ListBox2DblClick();
    void ListBox1KeyPress(int key);
    void ListBox2KeyPress(int key);
    void ListBox1MouseDown(Qt::MouseButton button);
    void ListBox2MouseDown(Qt::MouseButton button);
    void ListBox1MouseMove(int x, int y);
    void ListBox2MouseMove(int x, int y);
    void ShowListHint(THintInfo& hint);
    void Image10Click();
    void Image10MouseUp();
    void Image14Click();
    void ShowListMenu(int row, QPoint at);

    // --- playback/ ------------------------------------------------------------------------------
    void PlayCurrent();
    void NextTrack();
    int NextEntry();
    // Decides again which file the player joins to the end of the open track: call it after every
    // change that can alter what follows the track (the selection, the play modes, the list).
    void RequeueNext();
    void PreviousTrack();
    int RandomIndex(int count);
    void TogglePause();
    void ResetDisplay();
    void Image1Click();
    void Image2Click();
    void Image3Click();
    void Image4Click();
    void Image5Click();
    void Image9Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();

    void MT1Timer();
    void Image6MouseDown();
    void Image6MouseMove(int x);
    void Image6MouseUp();
    void Panel1MouseUp(int x);
    void FormPaint();
    QString PositionBarHint(int x) const;

    void TrackBar1Change();
    void Image8Click();
    void RestoreStartVolume();

    // --- skin/ ----------------------------------------------------------------------------------
    void Im1MouseDown();
    void Im1MouseMove();
    void Im1MouseUp();
    void Image1MouseDown();
    void Image1MouseMove();
    void Image1MouseUp();
    void Image2MouseDown();
    void Image2MouseMove();
    void Image2MouseUp();
    void Image3MouseDown();
    void Image3MouseMove();
    void Image3MouseUp();
    void Image4MouseDown();
    void Image4MouseMove();
    void Image4MouseUp();
    void Image5MouseDown();
    void Image5MouseMove();
    void Image5MouseUp();
    void Image7MouseDown();
    void Image7MouseUp();
    void Image8MouseMove();
    void Image8MouseUp();
    void Image9MouseDown();
    void Image9MouseMove();
    void Image9MouseUp();
    void FormMouseMove();

    // --- settings/ ------------------------------------------------------------------------------
    void StartEngineForLastPlaylist();
    void FormActivate();
    void FormClose();
    void MoveSettingsFileAside(const QString& reason);
    void RestoreKeptBetweenRuns(const TIniFile& settings);
    QList<TIniFile::Setting> KeptBetweenRuns() const;
    void Image16Click();
    void Image11Click();

signals:
    // The list's entries changed (PlaylistEdited).
    void PlaylistChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BindEvents();
    void BindCommands();
    void RunRestoreOnce();
    void FinishRestore();
    void OpenFilesGivenBeforeRestore();

    // skin/: the bitmap a picture shows in each look, named in one table (ButtonStates.cpp). A
    // switch shows the look of its state; a hover image is loaded once until a reset.
    void LoadFirstBitmaps();
    void ShowNormalImage(TImage* picture);
    void ShowHoverImage(TImage* picture);
    void ShowPressedImage(TImage* picture);
    void ShowReleasedImage(TImage* picture);

    // playback/: seeks made from the window, and the end of the bar as the end of the track.
    void SeekPlayer(qint64 position);
    void PlayFromThumb();

    // playback/: what follows a track that ends by itself, decided ahead so that the player can
    // join it without a gap (Transport.cpp).
    enum class AfterTrack { Nothing, SameTrack, NextEntry };
    AfterTrack WhatFollowsTrack() const;
    void ShowEntryStarted(int index);
    void FollowPlayer();
    void RepeatTrack();
    int m_randomPick = -1;          // NextEntry's random pick, drawn when the playing entry started
    AfterTrack m_queued = AfterTrack::Nothing;  // what the player was last told to join
    int m_queuedEntry = -1;         // the entry it is, when it is one
    bool m_thumbPutAtEnd = false;   // the user put the thumb at the end of the bar: the track is over
    int m_playingEntry = -1;        // the entry heard (opened, or joined), followed through list edits;
                                    // -1 once taken out. Play resumes it.
    // The entry that took the place of the playing entry when that was taken out of the list, -1
    // for none: it plays next, in place of the one after it.
    int m_entryInPlayingPlace = -1;

    // playlist/: what undoes one change of the list (ListEdits.cpp), the latest last; and what makes
    // again the changes taken back, the latest taken back last.
    struct ListChange {
        enum class Kinds { Replaced, Appended, Removed, Inserted, Moved } Kind;
        QStringList Paths;          // Replaced: the paths before; Removed: the paths taken out
        QStringList Names;          // and their names
        QList<int> Rows;            // Removed: the rows taken out, ascending; Inserted: the rows put
                                    // in, ascending; Moved: from, to
        int CountBefore = 0;        // Appended: the count before
        int Selected = -1;          // the selection before
        int PlayingEntry = -1;      // the playing entry before
        QList<AbsentEntry> Absent;  // the entries absent at the restore, before
    };
    QList<ListChange> m_listChanges;
    QList<ListChange> m_undoneChanges;
    ListChange ListChangeBefore(ListChange::Kinds kind) const;
    ListChange RemovalOf(const QList<int>& rows) const;
    static void KeepChange(QList<ListChange>& changes, ListChange change);
    void KeepListChange(ListChange change);
    ListChange TakeBack(const ListChange& change);
    void SelectAfterEdit(int entry);
    void RecordListChange(ListChange::Kinds kind, const std::function<void()>& change);
    void RemoveRows(const QList<int>& rows);
    void InsertEntries(const QList<int>& rows, const QStringList& paths);
    void MoveRow(int from, int to);
    void TakeOutRows(const QList<int>& rows);
    void PutBackRows(const QList<int>& rows, const QStringList& paths, const QStringList& names);
    void ShowListEdited();
    // The entries that the check of missing files looks at, by their rows when it began: where each
    // stands now, -1 once it left the list. Empty while no check runs.
    QList<int> m_checkedRows;
    void RemoveEntriesFoundMissing(const QStringList& checked, const QList<bool>& present);
    void StopMissingCheck();

    // settings/: the window's position. It is saved as read unless the user moved the window
    // after the restore put it at m_positionPlaced (WindowPosition.cpp).
    void RestoreWindowPosition(QPoint saved);
    void NoteWindowPlace();
    QPoint WindowPositionToSave();
    QPoint m_positionRead;
    std::optional<QPoint> m_positionPlaced;
    bool m_placedWindowSettled = false;
    int m_placeCorrections = 0;

    // settings/: the steps of the restore at the first activation (RestoreAndSave.cpp).
    bool AcceptSettingsFolder();
    void RemoveTemporariesOfKilledSaves();
    void ReadSettingsFile();
    void ShowRestoredModes();
    void RestoreLastRunPlaylist();
    void RestoreFoundEntries(const FoundEntries& found);
    void AutoPlayAtStart();
    // The last-run playlist is being looked for on disk; until it answers the list shown is not
    // the user's list, and the close leaves the file as it is. Cleared (the user cleared the list
    // meanwhile) its answer adds nothing.
    bool m_lastRunPending = false;
    bool m_lastRunForgotten = false;

    // settings/: the last-run playlist could not be read at start; it is moved aside, not
    // overwritten, when the window closes.
    bool m_lastRunPlaylistUnreadable = false;
    // settings/: the settings folder was refused at start; nothing is read from it or written to it.
    bool m_settingsFolderRefused = false;
    // settings/: entries of the last-run playlist left out at the restore because their file was
    // not there (a drive not mounted, say). The close writes them back in their places, until the
    // user clears the list or opens another (AbsentAtRestore.cpp).
    QList<AbsentEntry> m_absentAtRestore;
    QStringList LastRunEntries() const;
    void ForgetEntriesAbsentAtRestore();
    // settings/: the entries absent at the restore come back to their places when their files
    // appear while the window runs (a drive plugged in). The nearest folders there of the files
    // awaited are watched, and the mounts; a change has the files looked for away from the window's
    // thread, and the watch follows the folders as they appear. An entry is awaited once: one taken
    // back out by an undo stays out.
    FolderWatch m_absentFolders;
    QSet<QString> m_awaitedPaths;
    bool m_returnLookAsked = false;   // a look for the awaited files has not answered yet
    bool m_returnLookAgain = false;   // and a folder changed since it was asked
    void AwaitEntriesAbsentAtRestore();
    void LookForReturnedEntries();
    void ReturnEntriesFound(const QStringList& looked, const QList<bool>& present, const QStringList& folders);
    void StopAwaitingAbsentEntries();
    // settings/: the settings folder, held open from the start; the close writes into it.
    std::unique_ptr<HeldSettingsFolder> m_settingsFolder;
    // settings/: where a second window on the same settings folder saves its playlist.
    QString SecondWindowPlaylist() const;

    // playlist/: files given to the program before the restore has run, opened right after it.
    struct GivenFiles {
        QStringList Paths;
        bool Enqueue = false;
        AfterAdding Added;
    };
    QList<GivenFiles> m_filesGivenBeforeRestore;

    // playlist/: the track's information of an entry that is not playing waits for its file to be
    // read, away from the window's thread, for TrackReadPatienceMs at most (TrackInfo.cpp).
    void ShowReadTrackInfo(const QString& path, const TrackFacts& facts);
    void GiveUpTrackRead();
    void StopTrackRead();
    QString m_trackReadPath;
    QTimer m_trackReadWait;

    Dialogs& m_dialogs;
    OutputVolume& m_volume;
    TrackProbe& m_probe;
    ExistenceCheck& m_existence;
    FileLookups& m_lookups;
    bool m_restoreStarted = false;  // the first activation's restore has begun
    bool m_restored = false;        // and the restored list is known
    bool m_closed = false;
};
