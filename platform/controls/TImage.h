#pragma once

#include <QImage>
#include <QWidget>

// A picture control: shows one bitmap, loaded by resource name on every change. The colour of the
// bitmap's bottom-left pixel is not drawn, so the window shows through it. Mouse events are
// reported as signals in the order the window's handlers rely on: a left release inside the
// control reports Click first, then MouseUp. A picture button with keyboard focus reached by a key
// shows a dotted focus mark over its picture; the mouse never gives it focus.
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    // Replaces the picture with the named skin bitmap; raises PlatformError when it is missing,
    // leaving the previous picture in place.
    void LoadFromResourceName(const QString& name);
    void SetPicture(const QImage& picture);

    // The name of the bitmap loaded last, empty for a picture set otherwise.
    QString PictureName() const { return m_pictureName; }
    QImage Picture() const { return m_picture; }

    // The control takes the size of each bitmap loaded into it, keeping its left and top.
    void setAutoSize(bool on);
    // The bitmap is scaled to the control's box.
    void setStretch(bool on);
    // A bitmap larger than the box is scaled down to fit, keeping its proportions.
    void setProportional(bool on);
    // A picture button: Tab reaches it and Space or Enter presses it (a click); screen readers see
    // a button that can be pressed. Decorations are neither.
    void setActsAsButton(bool on);
    bool ActsAsButton() const { return m_actsAsButton; }

signals:
    void MouseDown(Qt::MouseButton button, int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(Qt::MouseButton button, int x, int y);
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowPicture(const QImage& picture, const QString& name);
    // In the layout's pixels: art drawn for a higher device pixel ratio takes the same room.
    QSize PictureSize() const;
    QRect DrawingRect() const;

    QImage m_picture;
    QString m_pictureName;
    bool m_autoSize = false;
    bool m_stretch = false;
    bool m_proportional = false;
    bool m_actsAsButton = false;
};
