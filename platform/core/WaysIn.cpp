#include "platform/core/WaysIn.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

#include <utility>

namespace {

struct KeptWayIn {
    QPointer<QObject> owner;
    std::function<void()> code;
};

int g_holds = 0;
QList<KeptWayIn> g_kept;

} // namespace

void WaysIn::Run(QObject* owner, std::function<void()> code)
{
    if (g_holds > 0) {
        g_kept.append({owner, std::move(code)});
        return;
    }
    code();
}

bool WaysIn::Held()
{
    return g_holds > 0;
}

WaysIn::Hold::Hold()
{
    ++g_holds;
}

// The kept ways in run after the code that held them has returned to the event loop: the handler
// that opened a file finishes first. A hold begun before they run keeps them again.
WaysIn::Hold::~Hold()
{
    if (--g_holds > 0 || g_kept.isEmpty())
        return;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [kept = std::exchange(g_kept, {})] {
        for (const KeptWayIn& wayIn : kept) {
            if (wayIn.owner)
                Run(wayIn.owner, wayIn.code);
        }
    }, Qt::QueuedConnection);
}
