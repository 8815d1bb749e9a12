// Editing a big list in the shown window: taking an entry out, moving one, taking each back, and
// clearing the list and taking that back, each timed with the layout and paint that follow it;
// then the jump dialog's filter, timed per typed letter with its list laid out and painted. Prints
// the median and the worst of each and judges nothing. (The fake player stands in for the engine:
// no track is opened.)
//
//   bench_list_edits [ENTRIES]        (100000 by default)
#include "BenchFigures.h"
#include "PrivateSettings.h"

#include "app/TForm1.h"
#include "platform/controls/TApplication.h"
#include "playlist/JumpDialog.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FakeMediaPlayer.h"
#include "tests/support/FakeOutputVolume.h"
#include "tests/support/FakeExistenceCheck.h"
#include "tests/support/FakeTrackProbe.h"
#include "tests/support/FakeFileLookups.h"

#include <QLineEdit>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The work, then what the event loop does for it (the list's layout, the paint).
double Time(const std::function<void()>& work)
{
    return Measure([&] {
        work();
        QCoreApplication::processEvents();
    }).milliseconds;
}

void Print(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%-44s median %7.2f ms   worst %7.2f ms   (%zu runs)\n", what, times[times.size() / 2], times.back(),
                times.size());
}

} // namespace

int main(int argc, char** argv)
{
    PrivateSettings settings;
    TApplication application(argc, argv);
    const int entries = SizesFromArguments(argc, argv, {100000}).front();
    constexpr int kRuns = 21;

    FakeMediaPlayer player;
    FakeOutputVolume volume;
    FakeDialogs dialogs;
    FakeTrackProbe probe;
    FakeExistenceCheck existence;
    // The disk is looked at on this thread, as the figures have always counted it.
    FakeFileLookups lookups;
    TForm1 window({player, volume, dialogs, probe, existence, lookups});
    window.show();
    QCoreApplication::processEvents();

    QStringList paths, names;
    for (int entry = 0; entry < entries; ++entry) {
        names << QStringLiteral("Исполнитель %1 - Песня номер %2.mp3").arg(entry % 997).arg(entry);
        paths << QStringLiteral("/музыка/альбом %1/").arg(entry % 300) + names.last();
    }
    window.ListBox1->AddItems(paths);
    window.ListBox2->AddItems(names);
    window.PlayEntry(entries / 2);
    QCoreApplication::processEvents();
    std::printf("%d entries\n", entries);

    QRandomGenerator random(1);
    std::vector<double> removes, removeUndos, moves, moveUndos, clears, clearUndos;
    for (int run = 0; run < kRuns; ++run) {
        const int row = random.bounded(entries);
        window.ListBox1->SetItemIndex(row);
        window.ListBox2->SetItemIndex(row);
        removes.push_back(Time([&] { window.RemoveEntry(row); }));
        removeUndos.push_back(Time([&] { window.UndoListChange(); }));
        const int from = random.bounded(entries), to = random.bounded(entries);
        moves.push_back(Time([&] { window.MoveEntry(from, to); }));
        moveUndos.push_back(Time([&] { window.UndoListChange(); }));
        clears.push_back(Time([&] { window.ClearPlaylist(); }));
        clearUndos.push_back(Time([&] { window.UndoListChange(); }));
    }
    Print("Delete (remove the current entry)", removes);
    Print("Ctrl+Z after Delete", removeUndos);
    Print("move one entry (drag)", moves);
    Print("Ctrl+Z after the move", moveUndos);
    Print("clear the list", clears);
    Print("Ctrl+Z after the clear", clearUndos);

    // The jump dialog: opening it (the names case-folded once), then a name typed letter by
    // letter, then erased letter by letter (each erasure searches all the names again).
    std::vector<double> opens, typed, erased;
    const QString text = QStringLiteral("песня номер 4999");
    for (int run = 0; run < 5; ++run) {
        JumpDialog* dialog = nullptr;
        opens.push_back(Time([&] {
            dialog = new JumpDialog(window.ListBox2->Items(), &window);
            dialog->show();
        }));
        for (qsizetype letters = 1; letters <= text.size(); ++letters)
            typed.push_back(Time([&] { dialog->FilterBox()->setText(text.left(letters)); }));
        for (qsizetype letters = text.size() - 1; letters >= 0; --letters)
            erased.push_back(Time([&] { dialog->FilterBox()->setText(text.left(letters)); }));
        delete dialog;
    }
    Print("Ctrl+J: the dialog shown", opens);
    Print("filter: a letter typed", typed);
    Print("filter: a letter erased", erased);
    return 0;
}
