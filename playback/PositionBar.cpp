#include "app/TForm1.h"
#include "platform/core/PlatformError.h"
#include "platform/windowsystem/WindowCaption.h"
#include "playback/ClockText.h"

#include <QCursor>

#include <algorithm>
#include <limits>
#include <utility>

// The 300 ms clock and the position bar. The thumb Image6 runs along the bar Panel1 from Left 0
// to ThumbTravel. A pixel stands for PositionStep = TrackLength div ThumbTravel milliseconds, and
// the thumb's Left is the position div PositionStep: two truncating divisions in this order, so
// near the end of a track the thumb can run a little past the bar's end. Tracks shorter than the
// thumb's travel have a step of 0: their thumb moves in proportion instead.

namespace {

int ThumbTravel(const TForm1& form)
{
    return form.Panel1->width() - form.Image6->width();
}

int PositionStep(int trackLength, int thumbTravel)
{
    return thumbTravel > 0 ? trackLength / thumbTravel : 0;
}

// The thumb's Left for a position of the track.
int ThumbLeftAt(qint64 position, int trackLength, int thumbTravel)
{
    if (const int step = PositionStep(trackLength, thumbTravel); step > 0)
        return static_cast<int>(position / step);
    return trackLength > 0 ? static_cast<int>(position * thumbTravel / trackLength) : 0;
}

// The position of the track that a thumb Left stands for.
qint64 PositionAtThumb(int left, int trackLength, int thumbTravel)
{
    if (const int step = PositionStep(trackLength, thumbTravel); step > 0)
        return qint64(step) * left;
    return thumbTravel > 0 ? qint64(left) * trackLength / thumbTravel : 0;
}

void MoveToLeft(QWidget& control, int left)
{
    control.move(left, control.y());
}

} // namespace

void TForm1::MT1Timer()
{
    if (MediaPlayer1.FileName.isEmpty())
        return;
    // The player joined the next file to the end of the track: the window shows it.
    FollowPlayer();
    // The engine gave up the track after it opened (no sound output, nothing in it decodes): the
    // user is told once, and the window stands stopped, as after a failed open, until the next Play.
    if (const QString failure = MediaPlayer1.TakePlaybackFailure(); !failure.isEmpty()) {
        ResetDisplay();
        throw PlatformError(failure);
    }
    SetCaption(*this, NextTickerFrame(Ticker));

    TrackLength = static_cast<int>(std::min<qint64>(MediaPlayer1.Length(), std::numeric_limits<int>::max()));
    const int travel = ThumbTravel(*this);
    const int left = ThumbLeftAt(MediaPlayer1.Position(), TrackLength, travel);
    // While the user drags the thumb, only the second thumb shows where the track is.
    if (ThumbDragging) {
        MoveToLeft(*Image66, left);
        return;
    }
    MoveToLeft(*Image6, left);
    MoveToLeft(*Image66, Image6->x());

    // The end of the track: the media has really ended, or the user put the thumb at the end of
    // the bar. (The thumb's own place is no sign of it: its step is rounded down, so it reaches
    // the end of the bar before the end of the track.)
    if (!MediaPlayer1.EndReached() && !m_thumbPutAtEnd)
        return;
    // "Stop after this track": once, the player stops here as the Stop button stops it.
    if (std::exchange(StopAfterCurrent, false)) {
        Stop();
        return;
    }
    switch (WhatFollowsTrack()) {
    case AfterTrack::SameTrack:
        RepeatTrack();
        break;
    case AfterTrack::NextEntry:
        NextTrack();
        break;
    case AfterTrack::Nothing:
        break;
    }
}

// The player gives back the file it holds to join: while the thumb is held, the track is not to
// move on.
void TForm1::Image6MouseDown()
{
    Image66->show();
    ShowPressedImage(Image6);
    ThumbDragging = true;
    RequeueNext();
}

// x is the pointer's place in the thumb: the thumb's centre follows the pointer while the pointer
// lies within the drag bounds of the last paint.
void TForm1::Image6MouseMove(int x)
{
    ShowHoverImage(Image6);
    if (!ThumbDragging)
        return;
    const int offset = QCursor::pos().x() - DragLeftBound;
    if (offset >= 0 && offset <= DragRightBound)
        MoveToLeft(*Image6, Image6->x() + x - Image6->width() / 2);
}

// The track plays on from where the thumb was let go, whatever it did before, even from its end,
// and what follows it is decided again. The player may have been moving on to the next file just
// as the thumb was pressed, and have given the track up when that file was taken back: the track
// is then opened again, to play from the thumb.
void TForm1::Image6MouseUp()
{
    Image66->hide();
    ShowReleasedImage(Image6);
    ThumbDragging = false;
    if (MediaPlayer1.Mode() == TMPModes::mpNotReady && MediaPlayer1.EndReached())
        MediaPlayer1.Open();
    MediaPlayer1.Pause();
    PlayFromThumb();
    RequeueNext();
}

// A click on the bar. Before its left end the selected entry starts anew; elsewhere the thumb's
// centre goes to the click, or past the bar's right end the thumb goes to the end, and the track
// plays from there.
void TForm1::Panel1MouseUp(int x)
{
    if (!Panel1->isEnabled())
        return;
    const int half = Image6->width() / 2;
    if (x < half) {
        MoveToLeft(*Image6, 0);
        SeekPlayer(0);
        PlayCurrent();
        return;
    }
    MoveToLeft(*Image6, x <= Panel1->width() - half ? x - half : ThumbTravel(*this));
    PlayFromThumb();
}

// A seek to an exact time, as a click on the bar where the thumb stands for it: the thumb goes
// there and the track plays on from that time, whatever it did before. The thumb stops short of
// the end of the bar, where a click would end the track instead. Nothing happens while the bar is
// off (no track has started, or the last open failed).
void TForm1::SeekTo(qint64 position)
{
    if (!Panel1->isEnabled())
        return;
    const int travel = ThumbTravel(*this);
    const qint64 length = std::max<qint64>(MediaPlayer1.Length(), 1);
    MoveToLeft(*Image6, static_cast<int>(std::clamp<qint64>(position * travel / length, 0, std::max(travel - 1, 0))));
    SeekPlayer(position);
    MediaPlayer1.Play();
}

// The screen x from which the pointer drags the thumb, and how far beyond it.
void TForm1::FormPaint()
{
    DragLeftBound = x() + Image6->width() / 2 + 3;
    DragRightBound = width() - (Image6->width() / 2 + 12);
}

// Every seek of the window goes here: afterwards the player no longer stands where the user put
// the thumb at the end.
void TForm1::SeekPlayer(qint64 position)
{
    m_thumbPutAtEnd = false;
    MediaPlayer1.SetPosition(position);
}

// The track plays from the place of the thumb. A thumb at the end of the bar or beyond it ends
// the track instead: the player waits there, stopped, and the next tick applies the repeat mode.
// (Beyond the end the thumb stands for a place past the end of the track, and Play from there
// would start the track again from its beginning.) With no track open, as after a failed open,
// there is nothing to end.
void TForm1::PlayFromThumb()
{
    const int travel = ThumbTravel(*this);
    if (Image6->x() >= travel) {
        SeekPlayer(PositionAtThumb(travel, TrackLength, travel));
        m_thumbPutAtEnd = MediaPlayer1.Mode() != TMPModes::mpNotReady;
        return;
    }
    SeekPlayer(PositionAtThumb(Image6->x(), TrackLength, travel));
    MediaPlayer1.Play();
}

// The seek bar's hint at x (in the bar): the playing track's elapsed time and length, and the time
// a click at x would go to. Empty while no track is open.
QString TForm1::PositionBarHint(int x) const
{
    if (MediaPlayer1.FileName.isEmpty() || MediaPlayer1.Mode() == TMPModes::mpNotReady)
        return {};
    const qint64 length = MediaPlayer1.Length();
    const int trackLength = static_cast<int>(std::min<qint64>(length, std::numeric_limits<int>::max()));
    const int travel = ThumbTravel(*this);
    const int left = std::clamp(x - Image6->width() / 2, 0, std::max(travel, 0));
    const qint64 pointed = std::min(PositionAtThumb(left, trackLength, travel), length);
    return QStringLiteral("%1 / %2\nпод указателем: %3")
        .arg(ClockText(MediaPlayer1.Position()), ClockText(length), ClockText(pointed));
}
