#pragma once

#include <functional>

// The engine's video window lives on an X connection of the engine's own, not on the interface's.
// When the X server cuts that connection (xkill, or `xdotool windowkill`, on the video window),
// Xlib calls its process-wide I/O error handler and then ends the whole process: it assumes a
// program has one connection, and that losing it is the end. While an object of this class lives,
// only the interface's own connection ends the program that way. When another one breaks, the
// thread that met it (the engine's video thread) first runs onLoss, which must only hand the news
// on (the engine can then be stopped and given up), and is then held there for good; the program
// goes on.
//
// Letting Xlib go on with the dead connection instead (XSetIOErrorExitHandler) is not enough: the
// engine keeps drawing on it, and Xlib's full output buffer makes its extension libraries
// dereference null, or the graphics library's software output loops for ever in one frame.
//
// The handler is process-wide, so there is one of these at a time. Make it after the
// QApplication, whose connection is the one that must still end the program.
class VideoConnectionLoss {
public:
    explicit VideoConnectionLoss(std::function<void()> onLoss);
    ~VideoConnectionLoss();

    VideoConnectionLoss(const VideoConnectionLoss&) = delete;
    VideoConnectionLoss& operator=(const VideoConnectionLoss&) = delete;
};
