#include "app/TForm1.h"

// The user's commands. Each does all that the mouse does for its button: its click and, where the
// work is split, its mouse-up, which sets the state and the picture of the three switches. The
// ways in other than the mouse (a picture button's press from the keyboard or a screen reader, the
// Ctrl shortcuts, the media keys, MPRIS, the command line and a second launch) call these and
// nothing else, so that every way ends as a click ends.

void TForm1::Open()
{
    Im1Click();
}

void TForm1::Play()
{
    Image1Click();
}

void TForm1::Pause()
{
    Image5Click();
}

void TForm1::Stop()
{
    Image4Click();
}

void TForm1::Previous()
{
    Image2Click();
}

void TForm1::Next()
{
    Image3Click();
}

void TForm1::ToggleMute()
{
    Image8Click();
    Image8MouseUp();
}

void TForm1::TogglePlayOrder()
{
    Image9Click();
    Image9MouseUp();
}

void TForm1::TogglePathView()
{
    Image10Click();
    Image10MouseUp();
}

void TForm1::AddFiles()
{
    Image13Click();
}

void TForm1::AddFolder()
{
    Image12Click();
}

void TForm1::SavePlaylist()
{
    Image7Click();
}

void TForm1::ClearPlaylist()
{
    Image14Click();
}

void TForm1::ToggleAutoPlay()
{
    Image16Click();
}

void TForm1::ShowCredits()
{
    Image11Click();
}

// Play as a media player's controls mean it: a playing track plays on, a paused one resumes where
// it was (paused by the Pause button or from the list), and otherwise the Play button plays the
// selected entry.
void TForm1::PlayOrResume()
{
    switch (MediaPlayer1.Mode()) {
    case TMPModes::mpPlaying:
        return;
    case TMPModes::mpPaused:
        ResumeOnPlay = false;
        MediaPlayer1.Pause();
        return;
    default:
        Play();
    }
}

// Pause as the Pause button does, but only a playing track: a paused one stays paused.
void TForm1::PausePlaying()
{
    if (MediaPlayer1.Mode() == TMPModes::mpPlaying)
        Pause();
}

void TForm1::TogglePlayPause()
{
    if (MediaPlayer1.Mode() == TMPModes::mpPlaying)
        Pause();
    else
        PlayOrResume();
}

// As a click on the radio button of the mode.
void TForm1::SetRepeatMode(Repeat mode)
{
    QRadioButton* button = mode == Repeat::Track ? RadioButton1 : mode == Repeat::List ? RadioButton2 : RadioButton3;
    button->click();
}

void TForm1::SetRandomOrder(bool on)
{
    if (on != RandomOrder)
        TogglePlayOrder();
}

void TForm1::SetMuted(bool on)
{
    if (on != Muted)
        ToggleMute();
}

void TForm1::SetPathView(bool on)
{
    if (on != ShowFullPaths)
        TogglePathView();
}

// The volume slider moves to the level (0 to 65535), and its own handler applies it.
void TForm1::SetOutputLevel(int level)
{
    TrackBar1->setValue(level);
}

void TForm1::BringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

// As a double click on the entry's row.
void TForm1::PlayEntry(int index)
{
    ListBox1->SetItemIndex(index);
    ListBox2->SetItemIndex(index);
    PlayCurrent();
}
