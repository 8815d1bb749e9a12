#include "platform/controls/TImage.h"

#include "platform/controls/SkinResources.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The bottom-left pixel's colour becomes transparent wherever it occurs.
QImage WithTransparentKey(const QImage& bitmap)
{
    if (bitmap.isNull())
        return bitmap;
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(bitmap.devicePixelRatio());
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Screen readers see a picture button as a button with a press action, and a decoration as a
// graphic. The role is read when asked, so it holds however early the interface was created.
class PictureAccessible : public QAccessibleWidget {
public:
    explicit PictureAccessible(TImage* image)
        : QAccessibleWidget(image) {}

    QAccessible::Role role() const override
    {
        return Image()->ActsAsButton() ? QAccessible::Button : QAccessible::Graphic;
    }
    QStringList actionNames() const override
    {
        return Image()->ActsAsButton() ? QStringList {pressAction()} : QStringList {};
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && Image()->ActsAsButton())
            emit Image()->Pressed();
    }

private:
    TImage* Image() const { return static_cast<TImage*>(widget()); }
};

// The window coming back to the front, or a menu closing, gives the focus back as it was: the
// mark stays as it was too.
bool KeepsFocusMark(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

QAccessibleInterface* PictureAccessibleFactory(const QString& className, QObject* object)
{
    auto* image = qobject_cast<TImage*>(object);
    if (className == QLatin1String("TImage") && image)
        return new PictureAccessible(image);
    return nullptr;
}

} // namespace

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(PictureAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setMouseTracking(true);
}

void TImage::LoadFromResourceName(const QString& name)
{
    ShowPicture(LoadSkinBitmap(name, devicePixelRatioF()), name);
}

void TImage::SetPicture(const QImage& picture)
{
    ShowPicture(picture, QString());
}

void TImage::ShowPicture(const QImage& picture, const QString& name)
{
    m_picture = WithTransparentKey(picture);
    m_pictureName = name;
    if (m_autoSize && !m_picture.isNull())
        resize(PictureSize());
    update();
}

void TImage::setAutoSize(bool on)
{
    m_autoSize = on;
    if (on && !m_picture.isNull())
        resize(PictureSize());
}

void TImage::setActsAsButton(bool on)
{
    m_actsAsButton = on;
    // Tab only: a click must not take focus from the list, nor show a focus mark.
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
}

void TImage::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void TImage::setProportional(bool on)
{
    m_proportional = on;
    update();
}

QSize TImage::PictureSize() const
{
    return m_picture.deviceIndependentSize().toSize();
}

QRect TImage::DrawingRect() const
{
    const QSize pictureSize = PictureSize();
    if (m_stretch && !m_proportional)
        return rect();
    const bool larger = pictureSize.width() > width() || pictureSize.height() > height();
    if (m_proportional && (m_stretch || larger))
        return QRect(QPoint(0, 0), pictureSize.scaled(size(), Qt::KeepAspectRatio));
    return QRect(QPoint(0, 0), pictureSize);
}

void TImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(DrawingRect(), m_picture);
    // As desktop toolkits do, focus shows only while the keyboard moved it last.
    if (hasFocus() && m_focusMarked) {
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(event->button(), event->position().toPoint().x(), event->position().toPoint().y());
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && rect().contains(at))
        emit Click();
    emit MouseUp(event->button(), at.x(), at.y());
}

void TImage::keyPressEvent(QKeyEvent* event)
{
    const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter;
    if (!m_actsAsButton || !press || event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat())
        emit Pressed();
}

void TImage::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        SetFocusMarked(true);
    else if (!KeepsFocusMark(event->reason()))
        SetFocusMarked(false);
}

void TImage::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (!KeepsFocusMark(event->reason()))
        SetFocusMarked(false);
    update();
}

// While the mark shows, every mouse press in the program is watched: the first one, wherever it
// falls, takes the mark away (a click on another picture button does not move the focus).
void TImage::SetFocusMarked(bool on)
{
    if (on == m_focusMarked)
        return;
    m_focusMarked = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    update();
}

bool TImage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
        SetFocusMarked(false);
    return QWidget::eventFilter(watched, event);
}
