#include "app/TForm1.h"

#include <QRandomGenerator>

// Transport: playing the selected entry, stepping through the playlist, pause and stop, and the
// two play modes. The player stays silent while nothing is open (before the first track and after
// a failed open), so none of these add an error of their own in that state.

// Opens and plays the selected entry, whatever the player was doing. To resume a paused track
// instead: Play after the Pause button (Image1Click), or TogglePause.
void TForm1::PlayCurrent()
{
    ResumeOnPlay = false;
    MediaPlayer1.FileName.clear();
    if (ListBox1->Count() == 0) {
        Panel1->setEnabled(false);
        return;
    }
    if (ListBox1->ItemIndex() == -1)
        ListBox1->SetItemIndex(0);
    const int index = ListBox1->ItemIndex();
    // Both views select the entry, also when it fails to open.
    ListBox2->SetItemIndex(index);

    // An error while opening leaves the labels, the ticker and the bar as they were, and the
    // failed path in FileName.
    MediaPlayer1.FileName = ListBox1->Item(index);
    m_thumbPutAtEnd = false;
    m_entryInPlayingPlace = -1;
    MediaPlayer1.Open();
    MediaPlayer1.Play();
    ShowEntryStarted(index);
}

// An entry has started to play, opened by PlayCurrent or joined by the player to the end of the one
// before: the window shows it, and decides what follows it.
void TForm1::ShowEntryStarted(int index)
{
    m_playingEntry = index;
    m_entryInPlayingPlace = -1;
    TrackStarted = true;
    Panel1->setEnabled(true);
    Label3->SetCaption(QStringLiteral("Номер дорожки:\n%1").arg(index + 1));
    Ticker.Text = u' ' + ListBox2->Item(index) + QStringLiteral("   ");
    Ticker.Step = 1;
    Ticker.Effect = EffectTypeOut;
    Label2->SetCaption(ListBox1->Item(index));
    m_randomPick = -1;
    RequeueNext();
}

void TForm1::NextTrack()
{
    FollowPlayer();
    if (ListBox1->Count() == 0)
        return;
    ListBox1->SetItemIndex(NextEntry());
    PlayCurrent();
}

// The entry NextTrack goes to: the one after the selected entry, after the last the first; with
// random order, one drawn at random from the whole list. The draw is kept while the list stays as
// it was, so that the entry handed to the player ahead is the one Next plays; any change of the
// list's rows draws anew (BindEvents), so the draw is always one from the list as it stands.
// -1 while the list is empty.
int TForm1::NextEntry()
{
    const int count = ListBox1->Count();
    if (count == 0)
        return -1;
    if (RandomOrder) {
        if (m_randomPick < 0)
            m_randomPick = RandomIndex(count);
        return m_randomPick;
    }
    // When the playing entry was taken out of the list, the entry that took its place is next.
    const int current = ListBox1->ItemIndex();
    const int next = current >= 0 && current == m_entryInPlayingPlace ? current : current + 1;
    return next < count ? next : 0;
}

// What follows the track that plays when it ends by itself, by the repeat mode (nothing, when the
// player is to stop after it). The clock's rule
// for the end of a track and the file handed to the player ahead both come from here.
TForm1::AfterTrack TForm1::WhatFollowsTrack() const
{
    if (StopAfterCurrent)
        return AfterTrack::Nothing;
    if (RepeatMode == Repeat::Track)
        return AfterTrack::SameTrack;
    if (RepeatMode == Repeat::List)
        return AfterTrack::NextEntry;
    return AfterTrack::Nothing;
}

// Decides again what the player is to join to the end of the open track, and tells it. Called
// after everything that can change the decision: an entry starting, the play modes, the thumb
// pressed and let go; and, once for each burst of changes, after any change of the list's rows or
// of its selection, whatever made it (BindEvents). Cheap when nothing has changed: the player
// keeps a file it already holds. A join to the file decided before is shown first, as that
// decision, before it is replaced. While the user holds the thumb, nothing is joined: the clock
// applies no end rule then, and the track waits at its end for the thumb to be let go.
void TForm1::RequeueNext()
{
    FollowPlayer();
    m_queued = MediaPlayer1.FileName.isEmpty() || ThumbDragging ? AfterTrack::Nothing : WhatFollowsTrack();
    m_queuedEntry = m_queued == AfterTrack::NextEntry ? NextEntry() : -1;
    if (m_queued == AfterTrack::NextEntry && m_queuedEntry < 0)
        m_queued = AfterTrack::Nothing;
    switch (m_queued) {
    case AfterTrack::SameTrack:
        MediaPlayer1.SetNextFile(MediaPlayer1.FileName);
        break;
    case AfterTrack::NextEntry:
        MediaPlayer1.SetNextFile(ListBox1->Item(m_queuedEntry));
        break;
    case AfterTrack::Nothing:
        MediaPlayer1.SetNextFile({});
        break;
    }
}

// When the player has moved on to the file RequeueNext gave it, the window follows: as after the
// end-of-track rule, without the gap. Called when the player says so, by the clock, and before the
// operations that act on the playing entry or decide anew what follows it, so that they act on the
// one heard.
void TForm1::FollowPlayer()
{
    if (!MediaPlayer1.TakeMovedToNextFile())
        return;
    m_thumbPutAtEnd = false;
    if (m_queued == AfterTrack::NextEntry && m_queuedEntry < ListBox1->Count()) {
        ListBox1->SetItemIndex(m_queuedEntry);
        ListBox2->SetItemIndex(m_queuedEntry);
        ShowEntryStarted(m_queuedEntry);
    } else {
        RequeueNext();
    }
}

// The end-of-track rule's repeat of the track: from its start again. When the player has nothing
// open (the file was to be joined again, and could not be opened), it is opened anew, which says
// why it fails.
void TForm1::RepeatTrack()
{
    if (MediaPlayer1.Mode() == TMPModes::mpNotReady) {
        m_thumbPutAtEnd = false;
        MediaPlayer1.Open();
        MediaPlayer1.Play();
        RequeueNext();
        return;
    }
    SeekPlayer(0);
    MediaPlayer1.Play();
}

// With random order on, this plays the current entry again from its start; with it off, it steps
// back, and from the first entry it jumps to a random one.
void TForm1::PreviousTrack()
{
    FollowPlayer();
    if (MediaPlayer1.FileName.isEmpty())
        return;
    const int count = ListBox1->Count();
    if (count == 0)
        return;
    if (!RandomOrder) {
        const int index = ListBox1->ItemIndex();
        ListBox1->SetItemIndex(index > 0 ? index - 1 : RandomIndex(count));
    }
    PlayCurrent();
}

int TForm1::RandomIndex(int count)
{
    return count > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(count)) : 0;
}

void TForm1::TogglePause()
{
    if (!MediaPlayer1.FileName.isEmpty())
        MediaPlayer1.Pause();
}

// Shows the idle texts and stops the track; the file name, the selection and the bar stay.
void TForm1::ResetDisplay()
{
    FollowPlayer();
    Label1->SetCaption(QStringLiteral("Песен:"));
    Label3->SetCaption(QStringLiteral("№ дорожки:"));
    Label2->SetCaption(QStringLiteral("------"));
    Ticker.Text = IdleTickerText();
    Ticker.Step = 1;
    Ticker.Effect = EffectRotate;
    if (TrackStarted)
        MediaPlayer1.Stop();
}

// Play. After the Pause button it resumes the track where it was paused, as long as the player is
// paused on the entry that is selected; in every other case it plays the selected entry, so that
// no entry is skipped and the one selected is the one heard.
void TForm1::Image1Click()
{
    if (ResumeOnPlay && MediaPlayer1.Mode() == TMPModes::mpPaused && ListBox1->ItemIndex() == m_playingEntry) {
        ResumeOnPlay = false;
        MediaPlayer1.Pause();
        return;
    }
    PlayCurrent();
}

void TForm1::Image2Click()
{
    PreviousTrack();
}

void TForm1::Image3Click()
{
    NextTrack();
}

// Stop: idle texts, the thumb back at the start of the bar, the track rewound.
void TForm1::Image4Click()
{
    ResetDisplay();
    Image6->move(0, Image6->y());
    if (TrackStarted)
        SeekPlayer(0);
}

// The flag is set on every click, the resuming one too. It lets Play resume only while the track
// stands paused on the selected entry (Image1Click); after a Stop, or with the track playing, Play
// plays the selected entry from its start at the first press.
void TForm1::Image5Click()
{
    TogglePause();
    ResumeOnPlay = true;
}

void TForm1::Image9Click()
{
    RandomOrder = !RandomOrder;
    m_randomPick = -1;
    RequeueNext();
}

void TForm1::RadioButton1Click()
{
    RepeatMode = Repeat::Track;
    RequeueNext();
}

void TForm1::RadioButton2Click()
{
    RepeatMode = Repeat::List;
    RequeueNext();
}

void TForm1::RadioButton3Click()
{
    RepeatMode = Repeat::None;
    RequeueNext();
}
