#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

// A named pipe for the engine's pcm output, read at the pace of playback. That output writes what
// would be heard into a file as fast as the engine decodes; into this pipe, which holds 4 KB, the
// engine can run only that far ahead of the reader, so it plays in real time, as to a sound card,
// while every sample written comes out as it was written. The engine opens the pipe when it opens
// its sound output, and again whenever it opens that anew.
class PacedPcmPipe {
public:
    // The pipe at path, read at bytesPerSecond from the first byte on.
    PacedPcmPipe(const QString& path, int bytesPerSecond);
    ~PacedPcmPipe();
    PacedPcmPipe(const PacedPcmPipe&) = delete;
    PacedPcmPipe& operator=(const PacedPcmPipe&) = delete;

    QString Path() const { return m_path; }
    // How many bytes have been read so far.
    qsizetype BytesRead() const { return m_bytesRead; }
    // Ends the reading; what was read, in order.
    QByteArray Finish();

private:
    void Read();

    const QString m_path;
    const int m_bytesPerSecond;
    QByteArray m_read;
    std::atomic<qsizetype> m_bytesRead = 0;
    std::atomic<bool> m_finish = false;
    std::thread m_reader;
};
