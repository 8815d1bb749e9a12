#include "app/TForm1.h"

#include "platform/files/FileSize.h"
#include "playback/ClockText.h"
#include "playlist/DisplayName.h"

// Ctrl+I: what is known of an entry, in a message box like the player's others. The tags, the
// length and so the bit rate come from the engine, which knows them for the file it has open: for
// the playing entry. The bit rate is the file's average, its size over its length.
void TForm1::ShowTrackInfo(int index)
{
    FollowPlayer();
    if (index < 0 || index >= ListBox1->Count())
        return;
    const QString path = ListBox1->Item(index);
    const QString name = DisplayName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString format = dot > 0 ? name.mid(dot + 1).toUpper() : QStringLiteral("неизвестен");
    const std::optional<qint64> size = FileSizeOf(path);

    const QString unknown = QStringLiteral("—");
    QString title = unknown, artist = unknown, album = unknown, length = unknown, bitRate = unknown;
    const bool open = index == m_playingEntry && MediaPlayer1.Mode() != TMPModes::mpNotReady;
    if (open) {
        const TMediaTags tags = MediaPlayer1.Tags();
        title = tags.Title.isEmpty() ? unknown : tags.Title;
        artist = tags.Artist.isEmpty() ? unknown : tags.Artist;
        album = tags.Album.isEmpty() ? unknown : tags.Album;
        const qint64 milliseconds = MediaPlayer1.Length();
        length = ClockText(milliseconds);
        if (size && milliseconds > 0)
            bitRate = QStringLiteral("%1 кбит/с").arg(*size * 8 / milliseconds);
    }
    QString text = QStringLiteral("Файл: %1\nНазвание: %2\nИсполнитель: %3\nАльбом: %4\nФормат: %5\n"
                                  "Длительность: %6\nБитрейт: %7")
                       .arg(path, title, artist, album, format, length, bitRate);
    if (!size)
        text += QStringLiteral("\n\nФайла нет на месте.");
    else if (!open)
        text += QStringLiteral("\n\nТеги, длительность и битрейт известны, когда песня играет.");
    m_dialogs.ShowMessage(text);
}
