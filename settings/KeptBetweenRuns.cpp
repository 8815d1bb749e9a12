#include "app/TForm1.h"

// What the old platform kept for the program from one run to the next, and the design therefore
// never saved: the output level (the system kept each program's wave volume). The player keeps it
// in the settings file, in a section of its own beside the design's keys; a file without it gives
// what a first run has: full level.

namespace {

const QString kKept = QStringLiteral("Brovex");
const QString kVolume = QStringLiteral("volume");

} // namespace

void TForm1::RestoreKeptBetweenRuns(const TIniFile& settings)
{
    // The slider's change handler applies the level; the slider keeps it within its range.
    TrackBar1->setValue(settings.ReadInteger(kKept, kVolume, TrackBar1->value()));
}

// The slider's level, which muting leaves as it is: a muted close keeps the level, not silence.
QList<TIniFile::Setting> TForm1::KeptBetweenRuns() const
{
    return {{kKept, kVolume, TrackBar1->value()}};
}
