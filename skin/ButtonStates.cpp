#include "app/TForm1.h"

#include <algorithm>
#include <iterator>

// The skin's button states: each picture button shows its normal, hover or pressed bitmap. A
// hover flag records that a button shows its hover image, so that the move handlers, which run
// for every pointer movement, load a bitmap only when a button changes state. A hover image stays
// until the pointer reaches the bare window or, within the transport group, another button of
// the group.

namespace {

enum class ButtonLook { Normal, Hover, Pressed };

// A picture's bitmaps in its three looks; none where it has no such look.
struct Looks {
    const char* normal = nullptr;
    const char* hover = nullptr;
    const char* pressed = nullptr;
};

// One picture of the window and the bitmaps it shows.
struct PictureButton {
    TImage* TForm1::* picture;
    Looks looks;
    // Where the button records that it shows its hover image, for a button that has one.
    bool TForm1::* hoverFlag = nullptr;
    // Open, play, previous, next, stop and pause: a move onto one puts the others back to normal.
    bool transportGroup = false;
    // The button shows its hover image again at the next move after a release, where the others
    // stay normal until a reset.
    bool releaseClearsHover = false;
    // A switch shows the state it switches: switchedLooks while that state is on.
    bool TForm1::* switchState = nullptr;
    Looks switchedLooks;
};

constexpr Looks kThumb {"BEG1", "BEG2", "BEG3"};

// Every bitmap name of the window's pictures, each spelled here once.
constexpr PictureButton kPictureButtons[] = {
    {.picture = &TForm1::Im1, .looks = {"OPEN1", "OPEN2", "OPEN3"}, .hoverFlag = &TForm1::Im1Hover,
     .transportGroup = true, .releaseClearsHover = true},
    {.picture = &TForm1::Image1, .looks = {"PLAY1", "PLAY2", "PLAY3"}, .hoverFlag = &TForm1::Image1Hover,
     .transportGroup = true, .releaseClearsHover = true},
    {.picture = &TForm1::Image2, .looks = {"NAZ1", "NAZ2", "NAZ3"}, .hoverFlag = &TForm1::Image2Hover,
     .transportGroup = true},
    {.picture = &TForm1::Image3, .looks = {"VP1", "VP2", "VP3"}, .hoverFlag = &TForm1::Image3Hover,
     .transportGroup = true},
    {.picture = &TForm1::Image4, .looks = {"ST1", "ST2", "ST3"}, .hoverFlag = &TForm1::Image4Hover,
     .transportGroup = true},
    {.picture = &TForm1::Image5, .looks = {"PA1", "PA2", "PA3"}, .hoverFlag = &TForm1::Image5Hover,
     .transportGroup = true},
    // The position bar's thumb.
    {.picture = &TForm1::Image6, .looks = kThumb, .hoverFlag = &TForm1::Image6Hover},
    {.picture = &TForm1::Image7, .looks = {.normal = "SAVE1", .pressed = "SAVE2"}},
    // Mute: sound on or muted. It has no pressed image: a press leaves the image shown.
    {.picture = &TForm1::Image8, .looks = {.normal = "MUTE1", .hover = "MUTE22"}, .hoverFlag = &TForm1::Image8Hover,
     .switchState = &TForm1::Muted, .switchedLooks = {.normal = "MUTE2", .hover = "MUTE11"}},
    // Play order: list order or random.
    {.picture = &TForm1::Image9, .looks = {"RND11", "RND2", "RND3"}, .hoverFlag = &TForm1::Image9Hover,
     .switchState = &TForm1::RandomOrder, .switchedLooks = {"RND1", "RND22", "RND33"}},
    // The playlist view: names or full paths.
    {.picture = &TForm1::Image10, .looks = {"N"}, .switchState = &TForm1::ShowFullPaths, .switchedLooks = {"P"}},
    // Pictures that never change. The second thumb shows where the track is while the thumb is dragged.
    {.picture = &TForm1::Image11, .looks = {"BREND"}},
    {.picture = &TForm1::Image12, .looks = {"OD"}},
    {.picture = &TForm1::Image13, .looks = {"FD"}},
    {.picture = &TForm1::Image14, .looks = {"CL"}},
    {.picture = &TForm1::Image16, .looks = {"HL2"}},
    {.picture = &TForm1::Image66, .looks = {kThumb.normal}},
};

const PictureButton& ButtonOf(const TForm1& window, const TImage* picture)
{
    const auto* button = std::find_if(std::begin(kPictureButtons), std::end(kPictureButtons),
                                      [&](const PictureButton& b) { return window.*b.picture == picture; });
    Q_ASSERT(button != std::end(kPictureButtons));
    return *button;
}

// A switch's state is read at the moment the bitmap is shown.
const char* ImageName(const TForm1& window, const PictureButton& button, ButtonLook look)
{
    const Looks& looks = button.switchState && window.*button.switchState ? button.switchedLooks : button.looks;
    switch (look) {
    case ButtonLook::Hover:
        return looks.hover;
    case ButtonLook::Pressed:
        return looks.pressed;
    case ButtonLook::Normal:
        break;
    }
    return looks.normal;
}

void Show(TForm1& window, const PictureButton& button, ButtonLook look)
{
    (window.*button.picture)->LoadFromResourceName(QLatin1StringView(ImageName(window, button, look)));
}

// A button that shows its hover image goes back to normal, and its hover flag is cleared.
void PutBackToNormal(TForm1& window, const PictureButton& button)
{
    bool& hover = window.*button.hoverFlag;
    if (hover)
        Show(window, button, ButtonLook::Normal);
    hover = false;
}

} // namespace

// Every picture shows its normal bitmap of the start state: sound on, list order, names shown.
void TForm1::LoadFirstBitmaps()
{
    for (const PictureButton& button : kPictureButtons)
        Show(*this, button, ButtonLook::Normal);
}

void TForm1::ShowNormalImage(TImage* picture)
{
    Show(*this, ButtonOf(*this, picture), ButtonLook::Normal);
}

// A press shows the pressed image, whichever mouse button it was.
void TForm1::ShowPressedImage(TImage* picture)
{
    Show(*this, ButtonOf(*this, picture), ButtonLook::Pressed);
}

// The pointer is over a button: it shows its hover image, loaded once until its flag is cleared.
// Within the transport group the others that show theirs go back to normal.
void TForm1::ShowHoverImage(TImage* picture)
{
    const PictureButton& pointed = ButtonOf(*this, picture);
    bool& hover = this->*pointed.hoverFlag;
    if (!hover) {
        Show(*this, pointed, ButtonLook::Hover);
        hover = true;
    }
    if (!pointed.transportGroup)
        return;
    for (const PictureButton& button : kPictureButtons) {
        if (button.transportGroup && &button != &pointed)
            PutBackToNormal(*this, button);
    }
}

// A release shows the normal image, whichever mouse button it was. After a click the switches
// show the normal image of the state the click has just set.
void TForm1::ShowReleasedImage(TImage* picture)
{
    const PictureButton& button = ButtonOf(*this, picture);
    Show(*this, button, ButtonLook::Normal);
    if (button.releaseClearsHover)
        this->*button.hoverFlag = false;
}

// --- The handlers of the skin's buttons (the thumb's are in playback/PositionBar.cpp) ----------

void TForm1::Im1MouseDown() { ShowPressedImage(Im1); }
void TForm1::Im1MouseMove() { ShowHoverImage(Im1); }
void TForm1::Im1MouseUp() { ShowReleasedImage(Im1); }

void TForm1::Image1MouseDown() { ShowPressedImage(Image1); }
void TForm1::Image1MouseMove() { ShowHoverImage(Image1); }
void TForm1::Image1MouseUp() { ShowReleasedImage(Image1); }

void TForm1::Image2MouseDown() { ShowPressedImage(Image2); }
void TForm1::Image2MouseMove() { ShowHoverImage(Image2); }
void TForm1::Image2MouseUp() { ShowReleasedImage(Image2); }

void TForm1::Image3MouseDown() { ShowPressedImage(Image3); }
void TForm1::Image3MouseMove() { ShowHoverImage(Image3); }
void TForm1::Image3MouseUp() { ShowReleasedImage(Image3); }

void TForm1::Image4MouseDown() { ShowPressedImage(Image4); }
void TForm1::Image4MouseMove() { ShowHoverImage(Image4); }
void TForm1::Image4MouseUp() { ShowReleasedImage(Image4); }

void TForm1::Image5MouseDown() { ShowPressedImage(Image5); }
void TForm1::Image5MouseMove() { ShowHoverImage(Image5); }
void TForm1::Image5MouseUp() { ShowReleasedImage(Image5); }

void TForm1::Image7MouseDown() { ShowPressedImage(Image7); }
void TForm1::Image7MouseUp() { ShowReleasedImage(Image7); }

// On a click, Image8Click has already toggled Muted.
void TForm1::Image8MouseMove() { ShowHoverImage(Image8); }
void TForm1::Image8MouseUp() { ShowReleasedImage(Image8); }

// On a click, Image9Click has already toggled RandomOrder.
void TForm1::Image9MouseDown() { ShowPressedImage(Image9); }
void TForm1::Image9MouseMove() { ShowHoverImage(Image9); }
void TForm1::Image9MouseUp() { ShowReleasedImage(Image9); }

// The pointer is over the window itself, on no enabled control: every button that shows its hover
// image goes back to normal, and every hover flag is cleared. With no flag set it loads nothing.
void TForm1::FormMouseMove()
{
    for (const PictureButton& button : kPictureButtons) {
        if (button.hoverFlag)
            PutBackToNormal(*this, button);
    }
}
