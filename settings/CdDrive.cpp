/*
 * Splits the current drive path into folder and name to preset the dialog, then hands the first
 * path chosen to CdTrack.
 */
#include "settings/CdDrive.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/engine/CdTrack.h"
#include "playlist/DisplayName.h"

void ChooseCdDrive(Dialogs& dialogs)
{
    const QString drive = CdTrack::Drive();
    // Must be the tail of the path, as InitialDir cuts off its length: "/dev/cdrom" less "cdrom"
    // leaves "/dev/".
    const QString name = DisplayName(drive);
    const FileDialogRequest request {
        .Title = QStringLiteral("Дисковод компакт-дисков"),
        .Filter = QStringLiteral("образ CD|*.cue|любые филы|*.*"),
        .FilterIndex = drive.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive) ? 1 : 2,
        .InitialDir = drive.chopped(name.size()),
        .InitialFileName = name,
        .ShowHidden = true,
        // "/dev/cdrom" stays the name of whatever drive it comes to stand for.
        .NoDereferenceLinks = true,
        .Resizable = true,
    };
    const std::optional<QStringList> chosen = dialogs.OpenFiles(request);
    // first() needs a non-empty list, so an empty answer counts as cancelled.
    if (!chosen || chosen->isEmpty())
        return;
    CdTrack::ChooseDrive(chosen->first());
}
