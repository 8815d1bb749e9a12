#pragma once

#include <QString>

// The window caption's animation: the text being animated, the 1-based step and the effect.
struct TQuarn {
    int Step = 0;
    QString Text;
    int Effect = 0;
};

constexpr int EffectRotate = 1;   // the idle text rotates right, one character per frame
constexpr int EffectTypeOut = 6;  // the track's name is typed out, one character per frame

// " Brovex Player (regisry version)" and 29 blanks: the idle caption text.
QString IdleTickerText();

// The caption to show now; advances the ticker's step.
QString NextTickerFrame(TQuarn& ticker);
