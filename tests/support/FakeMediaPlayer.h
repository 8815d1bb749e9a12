#pragma once

#include "platform/engine/MediaPlayer.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <utility>

// A media player that plays nothing, for exact and fast tests of the window's logic. It records
// every call in Calls ("Open /a/b.mp3", "Play", "Stop", "Pause", "Seek 89676") and follows the
// real engine's rules: Open stops at position 0; Pause toggles only between playing and paused; a
// seek leaves it stopped; Play at the end rewinds first; with nothing open every member but Open
// does nothing. Time does not pass by itself: a test moves it with SetPlayingPosition and ends the
// media with FinishMedia, and the engine gives up a file only when a test says so (FailPlayback).
class FakeMediaPlayer : public TMediaPlayer {
public:
    QStringList Calls;
    QSet<QString> FailingFiles;     // Open of these names throws PlatformError
    QHash<QString, qint64> Lengths; // length by file name; DefaultLength for the others
    qint64 DefaultLength = 180000;
    QHash<QString, TMediaTags> FileTags; // tags by file name; none for the others
    int EngineStartsAhead = 0;           // calls of StartEngineAhead (not in Calls)
    QString NextFile;                    // the last SetNextFile (not in Calls); Open forgets it

    // The playing position moves to ms, as if the media had played up to there.
    void SetPlayingPosition(qint64 ms);
    // The media plays to its end: the player stands stopped at the end and EndReached is true.
    // Nothing follows it, as when the engine could not open the next file in time.
    void FinishMedia();
    // The media plays to its end, and the player moves straight on to NextFile, as the engine
    // joins them; when there is none, or it is one of FailingFiles, the media just ends.
    void FinishMediaIntoNextFile();
    // The engine gives up the open file for this reason, as when no sound output can be opened:
    // nothing is open afterwards, and TakePlaybackFailure tells once.
    void FailPlayback(const QString& reason);

    void Open() override;
    void Play() override;
    void Stop() override;
    void Pause() override;
    qint64 Position() const override { return m_position; }
    void SetPosition(qint64 ms) override;
    qint64 Length() const override { return m_length; }
    bool EndReached() const override { return m_endReached; }
    void StartEngineAhead() override { ++EngineStartsAhead; }
    TMPModes Mode() const override { return m_mode; }
    TMediaTags Tags() const override;
    QString TakePlaybackFailure() override { return std::exchange(m_playbackFailure, QString()); }
    void SetNextFile(const QString& path) override { NextFile = path; }
    bool TakeMovedToNextFile() override { return std::exchange(m_movedToNextFile, false); }

private:
    void Close();

    TMPModes m_mode = TMPModes::mpNotReady;
    qint64 m_position = 0;
    qint64 m_length = 0;
    bool m_endReached = false;
    bool m_movedToNextFile = false;
    QString m_playbackFailure;
};
