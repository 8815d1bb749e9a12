#include "app/TForm1.h"

#include <algorithm>

// Files handed to the window from outside: by the command line of this launch, or by a later
// launch that found this window running. The first come before the window knows the restored
// playlist; they wait for it, so that they open over the restored list and not under it.

void TForm1::OpenFiles(const QStringList& paths, bool enqueue, const AfterAdding& added)
{
    if (!m_restored) {
        m_filesGivenBeforeRestore.append({paths, enqueue, added});
        return;
    }
    // Another launch asked for this window: it comes to the front, unless files were only queued.
    if (paths.isEmpty() || !enqueue)
        BringToFront();
    if (!paths.isEmpty())
        OpenGivenPaths(paths, enqueue, added);
}

bool TForm1::OpensFilesAtRestore() const
{
    return std::any_of(m_filesGivenBeforeRestore.begin(), m_filesGivenBeforeRestore.end(),
                       [](const GivenFiles& given) { return !given.Paths.isEmpty() && !given.Enqueue; });
}

void TForm1::OpenFilesGivenBeforeRestore()
{
    const QList<GivenFiles> waiting = std::exchange(m_filesGivenBeforeRestore, {});
    for (const GivenFiles& given : waiting) {
        if (!given.Paths.isEmpty())
            OpenGivenPaths(given.Paths, given.Enqueue, given.Added);
    }
}
