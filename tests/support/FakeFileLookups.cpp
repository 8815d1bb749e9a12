#include "FakeFileLookups.h"

void FakeFileLookups::Ask(Look look)
{
    m_held.append(std::move(look));
    if (!Hold)
        AnswerAll();
}

void FakeFileLookups::DropAll()
{
    m_held.clear();
}

void FakeFileLookups::AnswerAll()
{
    while (!m_held.isEmpty()) {
        // Taken out before it runs, because its answer may append looks or clear the list.
        const Look look = m_held.takeFirst();
        look()();
    }
}
