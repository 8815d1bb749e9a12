#include "app/TForm1.h"

#include "platform/files/FileSize.h"
#include "playback/ClockText.h"
#include "playlist/DisplayName.h"

namespace {

QString Unknown()
{
    return QStringLiteral("—");
}

QString KnownOrUnknown(const QString& text)
{
    return text.isEmpty() ? Unknown() : text;
}

// The format as the file's name says it, where the file itself has not said.
QString FormatBySuffix(const QString& path)
{
    const QString name = DisplayName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1).toUpper() : QStringLiteral("неизвестен");
}

// The box's text: what is known, "—" for the rest, and a closing note on why something is missing.
QString TrackInfoText(const QString& path, const QString& format, const TMediaTags& tags, qint64 lengthMs,
                      qint64 bitRate, const QString& note)
{
    QString text = QStringLiteral("Файл: %1\nНазвание: %2\nИсполнитель: %3\nАльбом: %4\nФормат: %5\n"
                                  "Длительность: %6\nБитрейт: %7")
                       .arg(path, KnownOrUnknown(tags.Title), KnownOrUnknown(tags.Artist), KnownOrUnknown(tags.Album),
                            format, lengthMs > 0 ? ClockText(lengthMs) : Unknown(),
                            bitRate > 0 ? QStringLiteral("%1 кбит/с").arg(bitRate / 1000) : Unknown());
    if (!note.isEmpty())
        text += QStringLiteral("\n\n") + note;
    return text;
}

QString MissingNote()
{
    return QStringLiteral("Файла нет на месте.");
}

} // namespace

// Ctrl+I: what is known of an entry, in a message box like the player's others. For the playing
// entry the engine knows it, for the file it has open, and the box shows at once; the bit rate is
// then the file's average, its size over its length. Any other entry's file is read away from the
// window's thread (the file may be on a mount that does not answer), and the box shows when the
// read is done, or after TrackReadPatienceMs with what the file's name tells. One box at a time:
// asking again while a file is read drops that read.
void TForm1::ShowTrackInfo(int index)
{
    FollowPlayer();
    if (index < 0 || index >= ListBox1->Count())
        return;
    StopTrackRead();
    const QString path = ListBox1->Item(index);
    if (index != m_playingEntry || MediaPlayer1.Mode() == TMPModes::mpNotReady) {
        m_trackReadPath = path;
        m_probe.Probe(path, [this, path](const TrackFacts& facts) {
            m_trackReadWait.stop();
            m_trackReadPath.clear();
            ShowReadTrackInfo(path, facts);
        });
        m_trackReadWait.start(TrackReadPatienceMs);
        return;
    }

    const std::optional<qint64> size = FileSizeOf(path);
    const qint64 lengthMs = MediaPlayer1.Length();
    const qint64 bitRate = size && lengthMs > 0 ? *size * 8000 / lengthMs : 0;
    m_dialogs.ShowMessage(TrackInfoText(path, FormatBySuffix(path), MediaPlayer1.Tags(), lengthMs, bitRate,
                                        size ? QString() : MissingNote()));
}

void TForm1::ShowReadTrackInfo(const QString& path, const TrackFacts& facts)
{
    switch (facts.Kind) {
    case TrackFacts::Kinds::Read:
        m_dialogs.ShowMessage(TrackInfoText(path, facts.Format, facts.Tags, facts.LengthMs, facts.BitRate, {}));
        break;
    case TrackFacts::Kinds::Unreadable:
        m_dialogs.ShowMessage(TrackInfoText(path, FormatBySuffix(path), {}, 0, 0,
                                            QStringLiteral("Теги, длительность и битрейт из файла прочитать не удалось.")));
        break;
    case TrackFacts::Kinds::Missing:
        m_dialogs.ShowMessage(TrackInfoText(path, FormatBySuffix(path), {}, 0, 0, MissingNote()));
        break;
    }
}

// The read took too long: the box shows what the file's name tells, and the read's answer, when it
// comes, is dropped.
void TForm1::GiveUpTrackRead()
{
    const QString path = std::exchange(m_trackReadPath, {});
    m_probe.Cancel();
    m_dialogs.ShowMessage(TrackInfoText(path, FormatBySuffix(path), {}, 0, 0,
                                        QStringLiteral("Файл читается слишком долго: теги, длительность и битрейт неизвестны.")));
}

void TForm1::StopTrackRead()
{
    m_trackReadWait.stop();
    m_trackReadPath.clear();
    m_probe.Cancel();
}
