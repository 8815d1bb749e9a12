#include "app/TForm1.h"

#include "platform/engine/CdTrack.h"

// What the old platform kept for the program from one run to the next, and the design therefore
// never saved: the output level (the system kept each program's wave volume) and the folder each
// file dialog was last confirmed in (the common dialogs remembered it). The player keeps them in
// the settings file, in a section of its own beside the design's keys; a file without them gives
// what a first run has: full level, and dialogs that open where they open the first time. The
// drive audio CDs are read from, a choice of the player's own, is kept there too.

namespace {

const QString kKept = QStringLiteral("Brovex");
const QString kVolume = QStringLiteral("volume");
const QString kOpenFolder = QStringLiteral("openfolder");
const QString kAddFolder = QStringLiteral("addfolder");
const QString kSaveFolder = QStringLiteral("savefolder");
const QString kFolder = QStringLiteral("folder");
const QString kCdDrive = QStringLiteral("cddrive");

} // namespace

void TForm1::RestoreKeptBetweenRuns(const TIniFile& settings)
{
    // The slider's change handler applies the level; the slider keeps it within its range.
    TrackBar1->setValue(settings.ReadInteger(kKept, kVolume, TrackBar1->value()));
    OpenDialog1.Options.InitialDir = settings.ReadString(kKept, kOpenFolder, {});
    OpenDialog2.Options.InitialDir = settings.ReadString(kKept, kAddFolder, {});
    SaveDialog1.Options.InitialDir = settings.ReadString(kKept, kSaveFolder, {});
    LastFolder = settings.ReadString(kKept, kFolder, {});
    CdTrack::ChooseDrive(settings.ReadString(kKept, kCdDrive, {}));
}

// The slider's level, which muting leaves as it is: a muted close keeps the level, not silence.
// A folder not known is not written, and a folder that has gone stays in the file: the drive it
// is on may be back at the next start.
QList<TIniFile::Setting> TForm1::KeptBetweenRuns() const
{
    QList<TIniFile::Setting> kept {{kKept, kVolume, TrackBar1->value()}};
    const std::pair<QString, QString> folders[] = {
        {kOpenFolder, OpenDialog1.Options.InitialDir},
        {kAddFolder, OpenDialog2.Options.InitialDir},
        {kSaveFolder, SaveDialog1.Options.InitialDir},
        {kFolder, LastFolder},
        {kCdDrive, CdTrack::ChosenDrive()}, // the drive or CD image chosen, kept as a folder is
    };
    for (const auto& [key, folder] : folders) {
        if (!folder.isEmpty())
            kept.append({kKept, key, folder});
    }
    return kept;
}
