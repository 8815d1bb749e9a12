/*
 * Draws a framed box with a caption and passes mouse releases on as a signal in the panel's own
 * coordinates.
 */
#include "platform/controls/TPanel.h"

#include <QMouseEvent>
#include <QPainter>

TPanel::TPanel(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
}

void TPanel::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void TPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
    // TextDontClip lets a long caption run over the bevel; only the widget's own edge cuts it.
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, m_caption);
}

void TPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseUp(event->button(), at.x(), at.y());
}
