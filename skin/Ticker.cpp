#include "skin/Ticker.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Where each character of the text begins, in UTF-16 code units, followed by the text's length.
// A character is what a reader sees as one: a letter with its accents, an emoji written as a
// surrogate pair. The caption is cut at these places only, so it never shows half a character.
QList<qsizetype> CharacterBounds(const QString& text)
{
    QList<qsizetype> bounds {0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        bounds.append(finder.position());
    return bounds;
}

// The characters of text from the 1-based character position `from`, `count` of them or up to
// the end. Nothing when `from` lies past the end or `count` is below 1; a start before the first
// character counts from the first, without shortening the count.
QString Characters(const QString& text, const QList<qsizetype>& bounds, qint64 from, qint64 count)
{
    const qint64 length = bounds.size() - 1;
    if (from > length || count < 1)
        return {};
    from = std::max<qint64>(from, 1);
    const qint64 end = std::min(from - 1 + count, length);
    return text.sliced(bounds[from - 1], bounds[end] - bounds[from - 1]);
}

} // namespace

QString IdleTickerText()
{
    return QStringLiteral(" Brovex Player (regisry version)") + QString(29, u' ');
}

QString NextTickerFrame(TQuarn& ticker)
{
    const QList<qsizetype> bounds = CharacterBounds(ticker.Text);
    const qint64 length = bounds.size() - 1;
    qint64 step = ticker.Step;
    QString frame;
    switch (ticker.Effect) {
    case EffectRotate:
        // The text turned right by step - 1 characters: its tail first, then its head.
        frame = Characters(ticker.Text, bounds, length + 2 - step, length + 2)
                + Characters(ticker.Text, bounds, 1, length + 1 - step);
        break;
    case EffectTypeOut:
        frame = Characters(ticker.Text, bounds, 1, step - 1);
        break;
    default:
        // No animation has been started: the caption stays empty.
        break;
    }
    // After the last step of a cycle the next frame is the second of the cycle: the first frame
    // (the empty one of a type-out) shows only once, right after the animation has started.
    if (step > length)
        step = 1;
    ticker.Step = static_cast<int>(step + 1);
    return frame;
}
