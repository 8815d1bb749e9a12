/*
 * Keeps the last text asked with its answer: between calls m_matches holds the entries whose
 * folded name contains m_text, at first every entry for the empty text.
 */
#include "playlist/NameFilter.h"

#include <numeric>

NameFilter::NameFilter(const QStringList& names)
    : m_matches(names.size())
{
    m_folded.reserve(names.size());
    for (const QString& name : names)
        m_folded.append(name.toCaseFolded());
    std::iota(m_matches.begin(), m_matches.end(), 0);
}

const QList<int>& NameFilter::Matches(const QString& text)
{
    const QString folded = text.toCaseFolded();
    if (folded == m_text)
        return m_matches;
    QList<int> searched;
    // A name holding "abc" also holds "ab", so the earlier matches suffice; going back to "ab"
    // searches every entry again.
    if (folded.contains(m_text)) {
        searched = std::move(m_matches);
    } else {
        searched.resize(m_folded.size());
        std::iota(searched.begin(), searched.end(), 0);
    }
    m_matches.clear();
    for (int entry : searched) {
        if (m_folded[entry].contains(folded))
            m_matches.append(entry);
    }
    m_text = folded;
    return m_matches;
}
