#pragma once

// When the window system cannot be reached (no display, no platform plugin), Qt ends the program
// with an abort and a page of advice. This turns that into one clear line on stderr and exit
// status 1. Call it before the application object is created.
void ReportFatalStartupErrorsOnOneLine();
