/*
 * Registers the bitmap face and its substitutes, then moves single controls to an outline face
 * where the bitmap one would not do. LoadInterfaceFonts has to run first, as the other functions
 * ask Qt's font database about the face it adds. UseScalableFaceWhereNeeded puts each control's
 * font to BitmapFaceServes, and a refusal sets ForceOutline, which leads Qt past the bitmap face
 * to the substitutes.
 */
#include "platform/controls/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

const QString kBitmapFamily = QStringLiteral("MS Sans Serif");

// Qt lands the design's 11 px request on the face's 13 px strike: sizes this close are its own.
constexpr int kNearestStrikeSlack = 2;

bool BitmapFaceHasBold()
{
    const QStringList styles = QFontDatabase::styles(kBitmapFamily);
    return std::any_of(styles.begin(), styles.end(), [](const QString& style) {
        return QFontDatabase::weight(kBitmapFamily, style) >= QFont::DemiBold;
    });
}

} // namespace

void LoadInterfaceFonts()
{
    static const char* const kMsSansSerif = "/usr/share/wine/fonts/ms_sans_serif.ttf";
    QFontDatabase::addApplicationFont(QString::fromLatin1(kMsSansSerif));
    // Where the bitmap face is missing, or a font forces an outline face, these stand in.
    QFont::insertSubstitutions(kBitmapFamily, {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

bool BitmapFaceServes(const QFont& font, double devicePixelRatio)
{
    if (font.family() != kBitmapFamily || QFontDatabase::isSmoothlyScalable(kBitmapFamily))
        return true;
    if (!qFuzzyCompare(devicePixelRatio, 1.0))
        return false;
    if (font.weight() >= QFont::DemiBold && !BitmapFaceHasBold())
        return false;
    // A font set in points reports a pixelSize() of -1, so its size is converted at 96 dpi: 8.25
    // pt gives 11 px.
    const int asked = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 96.0 / 72.0);
    QFont bitmapOnly = font;
    bitmapOnly.setStyleStrategy(QFont::PreferDefault);
    const QFontInfo drawn(bitmapOnly);
    // Another family drawn means a substitute already stands in; 11 asked and 13 drawn differ by
    // 2, which still passes.
    return drawn.family() != kBitmapFamily || std::abs(drawn.pixelSize() - asked) <= kNearestStrikeSlack;
}

void UseScalableFaceWhereNeeded(QWidget& window)
{
    QList<QWidget*> controls = window.findChildren<QWidget*>();
    controls.prepend(&window);
    for (QWidget* control : controls) {
        control->ensurePolished();
        QFont font = control->font();
        // Already switched, so a repeated call leaves it alone.
        if (font.styleStrategy() & QFont::ForceOutline)
            continue;
        if (!BitmapFaceServes(font, control->devicePixelRatioF())) {
            font.setStyleStrategy(QFont::ForceOutline);
            control->setFont(font);
        }
    }
}
