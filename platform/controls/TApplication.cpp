#include "platform/controls/TApplication.h"

#include "platform/core/PlatformError.h"

#include <QAbstractScrollArea>
#include <QHelpEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QToolTip>
#include <exception>

namespace {

// Qt places a tool tip this far below and right of the point it is given; a hint handler's
// position is where the hint's corner should be, so the offset is taken off again.
const QPoint kToolTipOffset(2, 16);

// A hint event for a list's viewport belongs to the list itself.
QWidget* HintOwner(QWidget* widget)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget())) {
        if (area->viewport() == widget)
            return area;
    }
    return widget;
}

// A hint may lie under the pointer: a list row's hint covers the row. Qt withdraws a hint when the
// pointer leaves a control, and an ordinary hint window would take the pointer from the row; so
// hint windows let the pointer through to what lies beneath (a click on the row reaches the row).
// The flags are set as Qt prepares the window, before the window system has one: on X11 Qt makes
// a hint window again when it is first shown unless its flags already say "always on top", and
// the window made again would no longer let the pointer through.
void LetPointerThroughHint(QObject* receiver, const QEvent* event)
{
    if (event->type() != QEvent::Polish || !receiver->isWidgetType())
        return;
    auto* widget = static_cast<QWidget*>(receiver);
    if (widget->windowType() == Qt::ToolTip && !widget->testAttribute(Qt::WA_WState_Created))
        widget->overrideWindowFlags(widget->windowFlags() | Qt::WindowStaysOnTopHint
                                    | Qt::WindowTransparentForInput);
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    LoadQtTranslations();
}

void TApplication::LoadQtTranslations()
{
    // Debian's qt6-translations-l10n: "qt_<language>" gathers Qt's own catalogues. A locale without
    // one (C, or a language Qt does not speak) keeps Qt's English; the player's texts are its own.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (m_qtTranslations.load(QLocale::system(), QStringLiteral("qt"), QStringLiteral("_"), folder))
        installTranslator(&m_qtTranslations);
}

TApplication* TApplication::Instance()
{
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

void TApplication::SetHintColor(const QColor& color)
{
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, color);
    palette.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(palette);
}

void TApplication::SetTitle(const QString& title)
{
    m_title = title;
}

QString TApplication::Title() const
{
    return m_title;
}

void TApplication::CancelHint()
{
    QToolTip::hideText();
}

void TApplication::ShowException(const QString& message)
{
    if (OnException)
        OnException(message);
    else
        QMessageBox::critical(activeWindow(), Title(), message);
}

bool TApplication::ShowHintFor(QWidget* widget, const QPoint& globalPos)
{
    QWidget* control = HintOwner(widget);
    THintInfo info {control, globalPos, control->toolTip(), control->mapFromGlobal(globalPos - kToolTipOffset)};
    if (OnShowHint)
        OnShowHint(info);
    // The hint belongs to the control's window, not the control: Qt styles a hint as the widget it
    // is given, and the lists' style sheets would paint it blue instead of the hint colour.
    if (info.HintStr.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(info.HintPos - kToolTipOffset, info.HintStr, control->window(), {},
                           m_hintHidePause);
    return true;
}

void TApplication::RunShowingErrors(const std::function<void()>& code)
{
    try {
        code();
    } catch (const PlatformError& error) {
        Instance()->ShowException(error.Message());
    } catch (const std::exception& error) {
        Instance()->ShowException(QString::fromUtf8(error.what()));
    } catch (...) {
        Instance()->ShowException(QString());
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    RunShowingErrors([&] {
        if (event->type() == QEvent::ToolTip && receiver->isWidgetType()) {
            const auto* help = static_cast<QHelpEvent*>(event);
            handled = ShowHintFor(static_cast<QWidget*>(receiver), help->globalPos() + kToolTipOffset);
        } else {
            LetPointerThroughHint(receiver, event);
            handled = QApplication::notify(receiver, event);
        }
    });
    return handled;
}
