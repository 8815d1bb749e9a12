#pragma once

// What the benchmarks measure of a piece of work: its time, and the resident memory it added.
// Resident memory is read from /proc/self/status after giving freed memory back to the system
// (malloc_trim), so that it counts what stays in use.

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include <malloc.h>

inline qint64 ResidentBytes()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// What the program's heap holds in use now (malloc's small blocks and its mapped large ones): memory
// kept per piece of work shows here, whatever the allocator keeps back from the system.
inline qint64 HeapInUseBytes()
{
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<qint64>(heap.uordblks + heap.hblkhd);
}

struct Figures {
    double milliseconds;
    qint64 residentAdded;
};

inline Figures Measure(const std::function<void()>& work)
{
    const qint64 before = ResidentBytes();
    QElapsedTimer clock;
    clock.start();
    work();
    const double milliseconds = clock.nsecsElapsed() / 1e6;
    return {milliseconds, ResidentBytes() - before};
}

// The sizes a benchmark is run at: those given on its command line, else its own.
inline std::vector<int> SizesFromArguments(int argc, char** argv, std::vector<int> defaults)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    return sizes.empty() ? defaults : sizes;
}
