/*
 * Imitates a media player with a mode, a position, a length and an end flag. Open looks the file
 * up in the tables a test fills, and Close puts the state back to nothing open. The methods for a
 * test change that state as playback would, leaving a failure text or a moved-on flag that can be
 * taken once.
 */
#include "tests/support/FakeMediaPlayer.h"

#include "platform/core/PlatformError.h"

#include <algorithm>

void FakeMediaPlayer::SetPlayingPosition(qint64 ms)
{
    if (m_mode != TMPModes::mpNotReady)
        m_position = std::clamp<qint64>(ms, 0, m_length);
}

void FakeMediaPlayer::FinishMedia()
{
    if (m_mode == TMPModes::mpNotReady)
        return;
    m_position = m_length;
    m_endReached = true;
    m_mode = TMPModes::mpStopped;
}

void FakeMediaPlayer::FinishMediaIntoNextFile()
{
    if (m_mode == TMPModes::mpNotReady || NextFile.isEmpty() || FailingFiles.contains(NextFile)) {
        FinishMedia();
        return;
    }
    // The mode is not touched, so a playing player goes on playing. Emptying NextFile keeps the
    // same file from being joined twice.
    FileName = std::exchange(NextFile, QString());
    m_position = 0;
    m_length = Lengths.value(FileName, DefaultLength);
    m_endReached = false;
    m_movedToNextFile = true;
}

void FakeMediaPlayer::FailPlayback(const QString& reason)
{
    if (m_mode == TMPModes::mpNotReady)
        return;
    m_playbackFailure = QStringLiteral("Не удаётся проиграть \"%1\": %2.").arg(FileName, reason);
    // Close leaves the failure text alone, so it can still be taken once nothing is open.
    Close();
}

void FakeMediaPlayer::Open()
{
    Calls.append(QStringLiteral("Open ") + FileName);
    // Closed before the name is checked, so a failed Open leaves nothing open, not the previous
    // file.
    Close();
    NextFile.clear();
    m_movedToNextFile = false;
    m_playbackFailure.clear();
    if (FileName.isEmpty())
        throw PlatformError(QStringLiteral("Не удаётся открыть медиа файл: не задано имя файла."));
    if (FailingFiles.contains(FileName))
        throw PlatformError(QStringLiteral("Не удаётся открыть \"%1\": это не медиа файл, или его формат не поддерживается.").arg(FileName));
    m_length = Lengths.value(FileName, DefaultLength);
    m_mode = TMPModes::mpStopped;
}

void FakeMediaPlayer::Play()
{
    Calls.append(QStringLiteral("Play"));
    if (m_mode == TMPModes::mpNotReady)
        return;
    // The position is checked too because a seek clears the end flag: with a length of 180000, a
    // seek to 200000 stops at 180000, and Play then starts from 0.
    if (m_endReached || m_position >= m_length)
        m_position = 0;
    m_endReached = false;
    m_mode = TMPModes::mpPlaying;
}

void FakeMediaPlayer::Stop()
{
    Calls.append(QStringLiteral("Stop"));
    if (m_mode != TMPModes::mpNotReady)
        m_mode = TMPModes::mpStopped;
}

void FakeMediaPlayer::Pause()
{
    Calls.append(QStringLiteral("Pause"));
    if (m_mode == TMPModes::mpPlaying)
        m_mode = TMPModes::mpPaused;
    else if (m_mode == TMPModes::mpPaused)
        m_mode = TMPModes::mpPlaying;
}

void FakeMediaPlayer::SetPosition(qint64 ms)
{
    Calls.append(QStringLiteral("Seek %1").arg(ms));
    if (m_mode == TMPModes::mpNotReady)
        return;
    m_position = std::clamp<qint64>(ms, 0, m_length);
    m_endReached = false;
    m_mode = TMPModes::mpStopped;
}

TMediaTags FakeMediaPlayer::Tags() const
{
    return m_mode == TMPModes::mpNotReady ? TMediaTags {} : FileTags.value(FileName);
}

void FakeMediaPlayer::Close()
{
    m_mode = TMPModes::mpNotReady;
    m_position = 0;
    m_length = 0;
    m_endReached = false;
}
