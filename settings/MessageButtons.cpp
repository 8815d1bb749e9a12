#include "app/TForm1.h"

// The two message buttons: the autoplay switch and the credits.

// Flips autoplay and says which way it is now; the settings file learns it at the next close.
void TForm1::Image16Click()
{
    AutoPlay = !AutoPlay;
    m_dialogs.ShowMessage(QStringLiteral("Автопроигрывание при старте ")
                          + (AutoPlay ? QStringLiteral("True") : QStringLiteral("False")));
}

// The first letter is the Cyrillic Es (U+0421), as the author wrote it; the rest of the English
// words are Latin.
void TForm1::Image11Click()
{
    m_dialogs.ShowMessage(QStringLiteral("\u0421reation of the programmer: Трымбель ;-)"));
}
