/*
 * Registers one font file with Qt for this process; a negative id means it failed, and
 * substitution takes over.
 */
#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>

void LoadInterfaceFonts()
{
    static const char* const kMsSansSerif = "/usr/share/wine/fonts/ms_sans_serif.ttf";
    if (QFontDatabase::addApplicationFont(QString::fromLatin1(kMsSansSerif)) < 0)
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
}
