/*
 * Plays the user's part in dialogs: a file or folder dialog logs its request, runs
 * WhileDialogIsOpen if set, then takes its answer from its own queue. As the answer is taken last,
 * the hook can still queue it.
 */
#include "FakeDialogs.h"

namespace {

template <typename Answer>
Answer TakeNext(std::deque<Answer>& answers)
{
    Answer next;
    if (!answers.empty()) {
        // Swapping leaves an empty optional in the queue's front, which is then dropped.
        next.swap(answers.front());
        answers.pop_front();
    }
    return next;
}

} // namespace

std::optional<QStringList> FakeDialogs::OpenFiles(const FileDialogRequest& request)
{
    OpenRequests << request;
    if (WhileDialogIsOpen)
        WhileDialogIsOpen();
    return TakeNext(OpenAnswers);
}

std::optional<QString> FakeDialogs::SaveFile(const FileDialogRequest& request)
{
    SaveRequests << request;
    if (WhileDialogIsOpen)
        WhileDialogIsOpen();
    return TakeNext(SaveAnswers);
}

std::optional<QString> FakeDialogs::SelectDirectory(const QString& caption, const QString& startFolder)
{
    DirectoryCaptions << caption;
    DirectoryStarts << startFolder;
    if (WhileDialogIsOpen)
        WhileDialogIsOpen();
    return TakeNext(DirectoryAnswers);
}

void FakeDialogs::ShowMessage(const QString& text)
{
    Messages << text;
}

void FakeDialogs::ShowError(const QString& text)
{
    Errors << text;
}
