#pragma once

// Makes the window's typefaces available: "MS Sans Serif" from the bitmap face Debian ships with
// Wine (fontconfig does not scan that folder), DejaVu Sans where it is missing. "Times New Roman"
// needs nothing: fontconfig maps it to Liberation Serif, which has the same metrics.
void LoadInterfaceFonts();
