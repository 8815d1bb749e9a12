#pragma once

#include <functional>

// Looks at the file system away from the caller's thread: whether the files of a list are there,
// what a folder holds, what a playlist lists. A look held up by a stalled mount (a network share,
// a FUSE file system that stopped answering) holds only its own thread: neither the window, nor
// its start, nor the program's end waits for it. Each answer comes on the caller's thread, through
// its event loop, after the answers of every look asked before it, so that what the looks add to a
// list comes in the order it was asked for. The real one looks on threads of its own; tests answer
// at once or when they say.
class FileLookups {
public:
    // What is left to do on the caller's thread with what the look found.
    using Answer = std::function<void()>;
    // The look itself: it runs on another thread, touches nothing but what it was given, and
    // returns its answer.
    using Look = std::function<Answer()>;

    virtual ~FileLookups() = default;

    virtual void Ask(Look look) = 0;
    // Drops every look not yet answered: their answers never run. The looks themselves may go on a
    // while, unheard.
    virtual void DropAll() = 0;
};
