#pragma once

#include <QByteArray>

#include <vector>

// A Standard MIDI File (format 0 or 1, or the same inside a RIFF "RMID" file), read and checked.
// What the synthesizer gets is the playable part of the file, written out again as a clean file:
// every event with its own status byte, each track cut at its first broken event, tempo changes
// to a tempo of 0 left out. Lengths and positions come from the file's own tempo map.
struct MidiFile {
    // The most events, and tempo changes, a file may hold (see ReadMidiFile).
    static constexpr qint64 kMaxEvents = 1000000;
    static constexpr qint64 kMaxTempoChanges = 100000;

    struct TempoChange {
        qint64 tick;
        qint64 microsecondsPerQuarter;
        double startMs; // the time at the change
    };

    QByteArray playable;               // the clean file for the synthesizer
    int ticksPerQuarter = 0;
    std::vector<TempoChange> tempoMap; // in order of ticks, the first at tick 0
    qint64 lastTick = 0;               // the tick of the last event of any track

    double MillisecondsAt(qint64 tick) const;
    qint64 TickAt(double ms) const;
    qint64 LengthMs() const;
};

// Whether the first bytes of a file are those of a MIDI file ("MThd", or RIFF "RMID").
bool LooksLikeMidi(const QByteArray& head);

// The whole file open at a descriptor, read from its start whatever was read of it before. Throws
// PlatformError when it cannot be read, or is larger than any MIDI file a player meets (64 MB).
QByteArray ReadMidiBytes(int fd);

// Reads a MIDI file from its bytes. Throws PlatformError saying in plain words why nothing of it
// can be played; also for a file of more than kMaxEvents events or kMaxTempoChanges tempo
// changes, which no real piece of music reaches.
MidiFile ReadMidiFile(const QByteArray& bytes);
