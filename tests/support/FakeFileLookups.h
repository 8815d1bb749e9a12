#pragma once

#include "platform/files/FileLookups.h"

#include <QList>

// Looks at the file system on the test's own thread: at once, as if every look answered before the
// next event, or, while Hold is set, when the test says so. Either way the answers come in the
// order the looks were asked, as the real one keeps it.
class FakeFileLookups : public FileLookups {
public:
    bool Hold = false;

    void Ask(Look look) override;
    void DropAll() override;

    qsizetype Held() const { return m_held.size(); }
    // Looks and answers every look held, in order (also those their answers ask for).
    void AnswerAll();

private:
    QList<Look> m_held;
};
