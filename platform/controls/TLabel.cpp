/*
 * While auto-size is on, refits the label's box to every caption set.
 */
#include "platform/controls/TLabel.h"

TLabel::TLabel(QWidget* parent)
    : QLabel(parent)
{
    // Markup in a caption shows as typed.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const QString& caption)
{
    setText(caption);
    if (m_autoSize)
        adjustSize();
}

void TLabel::setAutoSize(bool on)
{
    m_autoSize = on;
    if (on)
        adjustSize();
}
