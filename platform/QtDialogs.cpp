/*
 * Shows modal file and message boxes over the active window and turns their answers into plain
 * values. OpenFiles and SaveFile each build a dialog, pass it through ApplyRequest for the
 * settings they share, set their own modes, then block in exec() until the user answers. A
 * cancelled file or folder choice comes back as nullopt, not as an error.
 */
#include "platform/QtDialogs.h"

#include "platform/TApplication.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// "мп3|*.mp3|любые филы|*.*" becomes Qt's "мп3 (*.mp3)", "любые филы (*)" list.
QStringList NameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Labels and patterns come in pairs, so a last label without a pattern is dropped: "a|*.a|b"
    // gives one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        // Qt would match "*.*" only against names with a dot, so README would be hidden.
        pattern.replace(QLatin1String("*.*"), QLatin1String("*"));
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Both values go in with one arg() call, so a "%2" inside a label is not taken for a
        // placeholder.
        filters << QStringLiteral("%1 (%2)").arg(parts[i], pattern);
    }
    return filters;
}

void ApplyRequest(QFileDialog& dialog, const FileDialogRequest& request)
{
    dialog.setWindowTitle(request.Title);
    const QStringList filters = NameFilters(request.Filter);
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1; 0 or a number past the end leaves Qt's own choice of filter.
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    QDir::Filters entryFilter = dialog.filter();
    if (request.ShowHidden)
        entryFilter |= QDir::Hidden;
    dialog.setFilter(entryFilter);
    dialog.setOption(QFileDialog::DontResolveSymlinks, request.NoDereferenceLinks);
    // Qt wants the bare suffix: "*.m3u" is passed on as "m3u".
    if (!request.DefaultExt.isEmpty())
        dialog.setDefaultSuffix(QString(request.DefaultExt).remove(QLatin1String("*.")));
    if (!request.InitialFileName.isEmpty())
        dialog.selectFile(request.InitialFileName);
    if (!request.Resizable)
        dialog.setSizeGripEnabled(false);
}

QString Title()
{
    return TApplication::Instance() ? TApplication::Instance()->Title() : QString();
}

} // namespace

std::optional<QStringList> QtDialogs::OpenFiles(const FileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow());
    ApplyRequest(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.AllowMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFiles();
}

std::optional<QString> QtDialogs::SaveFile(const FileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow());
    ApplyRequest(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt does not ask before an existing file is chosen, so the caller must expect a returned path
    // that already exists.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> QtDialogs::SelectDirectory(const QString& caption, const QString& startFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), caption, startFolder,
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

void QtDialogs::ShowMessage(const QString& text)
{
    QMessageBox::information(QApplication::activeWindow(), Title(), text);
}

void QtDialogs::ShowError(const QString& text)
{
    QMessageBox::critical(QApplication::activeWindow(), Title(), text);
}
