#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Finds entries by any part of their name, in any letter case (Cyrillic as well). The names are
// case-folded once; a text that only adds to the one asked before searches the entries found then,
// not all of them, so typing a name into the filter stays quick at a hundred thousand entries.
class NameFilter {
public:
    explicit NameFilter(const QStringList& names);

    // The entries whose name holds text, in list order; all of them for an empty text.
    const QList<int>& Matches(const QString& text);

private:
    QStringList m_folded;
    QString m_text;
    QList<int> m_matches;
};
