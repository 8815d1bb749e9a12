#include "platform/dialogs/QtDialogs.h"

#include "platform/controls/TApplication.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

namespace {

// "мп3|*.mp3|любые филы|*.*" becomes Qt's "мп3 (*.mp3)", "любые филы (*)" list.
QStringList NameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1String("*.*"), QLatin1String("*"));
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i], pattern);
    }
    return filters;
}

void ApplyRequest(QFileDialog& dialog, const FileDialogRequest& request)
{
    dialog.setWindowTitle(request.Title);
    const QStringList filters = NameFilters(request.Filter);
    dialog.setNameFilters(filters);
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    QDir::Filters entryFilter = dialog.filter();
    if (request.ShowHidden)
        entryFilter |= QDir::Hidden;
    dialog.setFilter(entryFilter);
    dialog.setOption(QFileDialog::DontResolveSymlinks, request.NoDereferenceLinks);
    if (!request.DefaultExt.isEmpty())
        dialog.setDefaultSuffix(QString(request.DefaultExt).remove(QLatin1String("*.")));
    dialog.setDirectory(request.InitialDir.isEmpty() ? QDir::homePath() : request.InitialDir);
    if (!request.InitialFileName.isEmpty())
        dialog.selectFile(request.InitialFileName);
    if (!request.Resizable)
        dialog.setSizeGripEnabled(false);
}

// An entry counts as there when it exists or is a link (a dangling link is returned as itself).
bool IsThere(const QFileInfo& info)
{
    return info.exists() || info.isSymLink();
}

// Qt's own open dialog accepts only files that exist. This one also returns the name of a file
// that does not exist yet, as typed: with a create prompt it first asks whether to create it (it
// creates nothing itself; the caller decides what the name is for), without one it returns the
// name at once. Qt's widget dialog is used on every desktop, so that it behaves the same
// everywhere.
class OpenFilesDialog : public QFileDialog {
public:
    OpenFilesDialog(QWidget* parent, const FileDialogRequest& request)
        : QFileDialog(parent), m_createPrompt(request.CreatePrompt)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        ApplyRequest(*this, request);
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(request.AllowMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);

        // Qt greys the Open button while a typed name does not exist; it stays usable here. Qt
        // updates the button on every change of the name, before this connection runs. (The
        // button is looked up only now: the settings above create the dialog's buttons anew.)
        m_openButton = findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
        m_nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        connect(m_nameEdit, &QLineEdit::textChanged, this, &OpenFilesDialog::KeepOpenButtonUsable);
        m_openButton->installEventFilter(this);
    }

    void accept() override
    {
        QStringList missing;
        for (const QString& file : selectedFiles()) {
            if (!IsThere(QFileInfo(file)))
                missing << file;
        }
        // Only files that are there, or a folder to open: Qt's own handling.
        if (missing.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        if (m_createPrompt && !AgreesToCreate(missing))
            return;
        QDialog::accept();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_openButton && event->type() == QEvent::EnabledChange)
            KeepOpenButtonUsable();
        return QFileDialog::eventFilter(watched, event);
    }

private:
    void KeepOpenButtonUsable()
    {
        if (!m_openButton->isEnabled() && !m_nameEdit->text().trimmed().isEmpty())
            m_openButton->setEnabled(true);
    }

    bool AgreesToCreate(const QStringList& missing)
    {
        for (const QString& file : missing) {
            const QString question = QStringLiteral("%1\nЭтот файл не существует.\nСоздать его?")
                                         .arg(QFileInfo(file).fileName());
            if (QMessageBox::question(this, windowTitle(), question) != QMessageBox::Yes)
                return false;
        }
        return true;
    }

    bool m_createPrompt;
    QPushButton* m_openButton = nullptr;
    QLineEdit* m_nameEdit = nullptr;
};

// The user's folder of a kind (XDG user directories), or home where there is none on disk.
QString UserFolderOrHome(QStandardPaths::StandardLocation kind)
{
    const QString folder = QStandardPaths::writableLocation(kind);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

// The desktop's plain message box: the text and an OK button, no icon, centred on the screen
// (not over its owner window, which it still stays in front of).
class MessageBox : public QMessageBox {
public:
    MessageBox(QWidget* owner, const QString& text)
        : QMessageBox(QMessageBox::NoIcon, TApplication::Instance()->Title(), text, QMessageBox::Ok, owner)
    {
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // Qt has placed the box over its owner by now; it is not on the screen yet.
        QMessageBox::showEvent(event);
        QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
        QRect placed = frameGeometry();
        placed.moveCenter(screen->availableGeometry().center());
        move(placed.topLeft());
    }
};

} // namespace

std::optional<QStringList> QtDialogs::OpenFiles(const FileDialogRequest& request)
{
    OpenFilesDialog dialog(QApplication::activeWindow(), request);
    if (request.InitialDir.isEmpty())
        dialog.setDirectory(UserFolderOrHome(QStandardPaths::MusicLocation));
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
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> QtDialogs::SelectDirectory(const QString& caption, const QString& startFolder)
{
    // Before any folder was chosen the dialog starts at the user's desktop.
    const QString folder = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), caption,
        startFolder.isEmpty() ? UserFolderOrHome(QStandardPaths::DesktopLocation) : startFolder,
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

void QtDialogs::ShowMessage(const QString& text)
{
    MessageBox box(QApplication::activeWindow(), text);
    box.exec();
}

void QtDialogs::ShowError(const QString& text)
{
    QMessageBox::critical(QApplication::activeWindow(), TApplication::Instance()->Title(), text);
}
