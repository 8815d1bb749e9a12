#include "app/TForm1.h"

#include <array>

// The skin's button states: each picture button shows its normal, hover or pressed bitmap. A
// hover flag records that a button shows its hover image, so that the move handlers, which run
// for every pointer movement, load a bitmap only when a button changes state. A hover image stays
// until the pointer reaches the bare window or, within the transport group, another button of
// the group.

namespace {

// One button of the transport group (open, play, previous, next, stop, pause).
struct TransportButton {
    TImage* image;
    bool& hover;
    QString normalImage;
    QString hoverImage;
};

std::array<TransportButton, 6> TransportGroup(TForm1& window)
{
    return {{
        {window.Im1, window.Im1Hover, QStringLiteral("OPEN1"), QStringLiteral("OPEN2")},
        {window.Image1, window.Image1Hover, QStringLiteral("PLAY1"), QStringLiteral("PLAY2")},
        {window.Image2, window.Image2Hover, QStringLiteral("NAZ1"), QStringLiteral("NAZ2")},
        {window.Image3, window.Image3Hover, QStringLiteral("VP1"), QStringLiteral("VP2")},
        {window.Image4, window.Image4Hover, QStringLiteral("ST1"), QStringLiteral("ST2")},
        {window.Image5, window.Image5Hover, QStringLiteral("PA1"), QStringLiteral("PA2")},
    }};
}

// The pointer is over one button of the transport group: it shows its hover image, and the
// others of the group that show theirs go back to normal.
void HoverInTransportGroup(TForm1& window, const TImage* pointed)
{
    auto group = TransportGroup(window);
    for (TransportButton& button : group) {
        if (button.image == pointed && !button.hover) {
            button.image->LoadFromResourceName(button.hoverImage);
            button.hover = true;
        }
    }
    for (TransportButton& button : group) {
        if (button.image == pointed)
            continue;
        if (button.hover)
            button.image->LoadFromResourceName(button.normalImage);
        button.hover = false;
    }
}

// The mute switch shows the state of the sound: on ("MUTE1") or muted ("MUTE2").
QString MuteImage(bool muted, bool hover)
{
    if (hover)
        return muted ? QStringLiteral("MUTE11") : QStringLiteral("MUTE22");
    return muted ? QStringLiteral("MUTE2") : QStringLiteral("MUTE1");
}

enum class ButtonLook { Normal, Hover, Pressed };

// The play-order switch shows the order: list order ("RND11") or random ("RND1").
QString OrderImage(bool random, ButtonLook look)
{
    switch (look) {
    case ButtonLook::Hover:
        return random ? QStringLiteral("RND22") : QStringLiteral("RND2");
    case ButtonLook::Pressed:
        return random ? QStringLiteral("RND33") : QStringLiteral("RND3");
    case ButtonLook::Normal:
        break;
    }
    return random ? QStringLiteral("RND1") : QStringLiteral("RND11");
}

} // namespace

// --- The transport group -----------------------------------------------------------------------
// A press shows the pressed image and a release the normal one, whichever mouse button it was.
// The release of Im1 and Image1 also clears their hover flag, so that they show their hover
// image again at the next movement over them; the others keep it set and stay normal until a
// reset.

void TForm1::Im1MouseDown()
{
    Im1->LoadFromResourceName(QStringLiteral("OPEN3"));
}

void TForm1::Im1MouseMove()
{
    HoverInTransportGroup(*this, Im1);
}

void TForm1::Im1MouseUp()
{
    Im1->LoadFromResourceName(QStringLiteral("OPEN1"));
    Im1Hover = false;
}

void TForm1::Image1MouseDown()
{
    Image1->LoadFromResourceName(QStringLiteral("PLAY3"));
}

void TForm1::Image1MouseMove()
{
    HoverInTransportGroup(*this, Image1);
}

void TForm1::Image1MouseUp()
{
    Image1->LoadFromResourceName(QStringLiteral("PLAY1"));
    Image1Hover = false;
}

void TForm1::Image2MouseDown()
{
    Image2->LoadFromResourceName(QStringLiteral("NAZ3"));
}

void TForm1::Image2MouseMove()
{
    HoverInTransportGroup(*this, Image2);
}

void TForm1::Image2MouseUp()
{
    Image2->LoadFromResourceName(QStringLiteral("NAZ1"));
}

void TForm1::Image3MouseDown()
{
    Image3->LoadFromResourceName(QStringLiteral("VP3"));
}

void TForm1::Image3MouseMove()
{
    HoverInTransportGroup(*this, Image3);
}

void TForm1::Image3MouseUp()
{
    Image3->LoadFromResourceName(QStringLiteral("VP1"));
}

void TForm1::Image4MouseDown()
{
    Image4->LoadFromResourceName(QStringLiteral("ST3"));
}

void TForm1::Image4MouseMove()
{
    HoverInTransportGroup(*this, Image4);
}

void TForm1::Image4MouseUp()
{
    Image4->LoadFromResourceName(QStringLiteral("ST1"));
}

void TForm1::Image5MouseDown()
{
    Image5->LoadFromResourceName(QStringLiteral("PA3"));
}

void TForm1::Image5MouseMove()
{
    HoverInTransportGroup(*this, Image5);
}

void TForm1::Image5MouseUp()
{
    Image5->LoadFromResourceName(QStringLiteral("PA1"));
}

// --- Save: pressed and normal, no hover image ----------------------------------------------------

void TForm1::Image7MouseDown()
{
    Image7->LoadFromResourceName(QStringLiteral("SAVE2"));
}

void TForm1::Image7MouseUp()
{
    Image7->LoadFromResourceName(QStringLiteral("SAVE1"));
}

// --- Mute: no pressed image; a press leaves the image shown --------------------------------------

void TForm1::Image8MouseMove()
{
    if (Image8Hover)
        return;
    Image8->LoadFromResourceName(MuteImage(Muted, true));
    Image8Hover = true;
}

// On a click, Image8Click has already toggled Muted: the normal image of the new state shows.
void TForm1::Image8MouseUp()
{
    Image8->LoadFromResourceName(MuteImage(Muted, false));
}

// --- Play order ------------------------------------------------------------------------------------

void TForm1::Image9MouseDown()
{
    Image9->LoadFromResourceName(OrderImage(RandomOrder, ButtonLook::Pressed));
}

void TForm1::Image9MouseMove()
{
    if (Image9Hover)
        return;
    Image9->LoadFromResourceName(OrderImage(RandomOrder, ButtonLook::Hover));
    Image9Hover = true;
}

// On a click, Image9Click has already toggled RandomOrder: the normal image of the new order shows.
void TForm1::Image9MouseUp()
{
    Image9->LoadFromResourceName(OrderImage(RandomOrder, ButtonLook::Normal));
}

// --- The bare window -------------------------------------------------------------------------------

// The pointer is over the window itself, on no enabled control: every button that shows its hover
// image goes back to normal, and every hover flag is cleared. With no flag set it loads nothing.
void TForm1::FormMouseMove()
{
    for (TransportButton& button : TransportGroup(*this)) {
        if (button.hover)
            button.image->LoadFromResourceName(button.normalImage);
        button.hover = false;
    }
    if (Image6Hover)
        Image6->LoadFromResourceName(QStringLiteral("BEG1"));
    if (Image8Hover)
        Image8->LoadFromResourceName(MuteImage(Muted, false));
    if (Image9Hover)
        Image9->LoadFromResourceName(OrderImage(RandomOrder, ButtonLook::Normal));
    Image6Hover = false;
    Image8Hover = false;
    Image9Hover = false;
}
