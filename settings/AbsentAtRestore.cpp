#include "app/TForm1.h"

#include <QSet>

#include <limits>

// The last-run playlist keeps what the user had, also what could not be shown. An entry whose file
// was not there at the restore (on a drive not mounted this time) is left out of the list, as
// designed, but is not forgotten: the close writes it back where it stood, so that it is shown
// again at the first start that finds its file.

// The list as shown, with every entry left out at the restore put back after the entries that
// came before it in the file. An entry the user has since added again is shown, and is written
// once, where it is shown.
QStringList TForm1::LastRunEntries() const
{
    const QStringList shown = ListBox1->Items();
    if (m_absentAtRestore.isEmpty())
        return shown;
    const QSet<QString> shownSet(shown.begin(), shown.end());
    QStringList entries;
    entries.reserve(shown.size() + m_absentAtRestore.size());
    qsizetype next = 0;
    const auto putBackUpTo = [&](qsizetype row) {
        for (; next < m_absentAtRestore.size() && m_absentAtRestore[next].KeptBefore <= row; ++next) {
            if (!shownSet.contains(m_absentAtRestore[next].Path))
                entries.append(m_absentAtRestore[next].Path);
        }
    };
    for (qsizetype row = 0; row < shown.size(); ++row) {
        putBackUpTo(row);
        entries.append(shown[row]);
    }
    putBackUpTo(std::numeric_limits<qsizetype>::max());
    return entries;
}

// The user cleared the list or opened another in its place: the entries left out go with it, and
// so does the last list still being looked for.
void TForm1::ForgetEntriesAbsentAtRestore()
{
    m_absentAtRestore.clear();
    m_lastRunForgotten = m_lastRunPending;
}
