/*
 * Hands each existence check to a background request that runs the search.
 */
#include "platform/files/BackgroundExistenceCheck.h"

#include "platform/files/FileSearch.h"

void BackgroundExistenceCheck::Check(const QStringList& paths, Answer answer)
{
    // The paths are captured by value, so the search outlives the caller's list.
    m_checks.Start([paths](const std::atomic<bool>&) { return FilesExist(paths); }, std::move(answer));
}

void BackgroundExistenceCheck::Cancel()
{
    m_checks.Cancel();
}
