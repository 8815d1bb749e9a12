#pragma once

#include <QObject>

#include <functional>

// The program's ways in (the window's handlers and timers, the answers of its background work,
// MPRIS, the media keys, a second launch) run through here. While the player waits for the engine
// to load a file, the event loop runs, so that the window paints and work off the window's thread
// goes on; no way in may run inside that wait, where it would find a file neither open nor closed
// and could start another. What arrives meanwhile is kept, and each runs once after the wait, from
// the event loop, in the order it came. For the window's thread only.
namespace WaysIn {

// Runs code now, or keeps it while the ways in are held; kept code is dropped when its owner has
// gone before it runs.
void Run(QObject* owner, std::function<void()> code);

// Whether the ways in are held now.
bool Held();

// Holds the ways in for as long as it lives.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

} // namespace WaysIn
