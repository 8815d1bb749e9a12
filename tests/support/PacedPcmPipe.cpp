#include "tests/support/PacedPcmPipe.h"

#include "platform/core/NativePath.h"

#include <QTest>

#include <chrono>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

PacedPcmPipe::PacedPcmPipe(const QString& path, int bytesPerSecond) : m_path(path), m_bytesPerSecond(bytesPerSecond)
{
    if (mkfifo(PathToNative(path).constData(), 0600) != 0)
        QTest::qFail(qPrintable(QStringLiteral("cannot make the pipe %1").arg(path)), __FILE__, __LINE__);
    m_reader = std::thread([this] { Read(); });
}

PacedPcmPipe::~PacedPcmPipe()
{
    Finish();
}

QByteArray PacedPcmPipe::Finish()
{
    m_finish = true;
    if (m_reader.joinable())
        m_reader.join();
    return m_read;
}

// Opened without waiting for a writer, so that the reading can end at any time; the engine's
// output closes the pipe and opens it again when it is opened anew, which reads as an end of the
// pipe in between.
void PacedPcmPipe::Read()
{
    using Clock = std::chrono::steady_clock;
    const int pipe = open(PathToNative(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe < 0)
        return;
    fcntl(pipe, F_SETPIPE_SZ, 4096);
    Clock::time_point start;
    char buffer[4096];
    while (!m_finish) {
        const qint64 due = m_read.isEmpty()
            ? qint64(sizeof buffer)
            : std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count() * m_bytesPerSecond / 1000000
                - m_read.size();
        if (due <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        pollfd wait {pipe, POLLIN, 0};
        if (poll(&wait, 1, 20) <= 0 || !(wait.revents & POLLIN)) {
            if (wait.revents & POLLHUP)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        const ssize_t got = read(pipe, buffer, std::min<qint64>(due, sizeof buffer));
        if (got <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (m_read.isEmpty())
            start = Clock::now();
        m_read.append(buffer, got);
        m_bytesRead = m_read.size();
    }
    close(pipe);
}
