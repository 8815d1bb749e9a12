#pragma once

class Dialogs;

// Asks the user, in an open dialog, which drive audio CDs are read from: the device of a CD drive
// (its name typed, as the dialog lists no devices) or the cue sheet of a CD image. The dialog
// opens on the drive read now; the choice holds for the whole program and is kept in the settings
// file. Cancelled: nothing changes.
void ChooseCdDrive(Dialogs& dialogs);
