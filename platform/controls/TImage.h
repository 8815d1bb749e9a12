#pragma once

#include <QImage>
#include <QWidget>

// A picture control: shows one bitmap, loaded by resource name on every change. The colour of the
// bitmap's bottom-left pixel is not drawn, so the window shows through it. Mouse events are
// reported as signals in the order the window's handlers rely on: a left release inside the
// control reports Click first, then MouseUp. A picture button pressed without the mouse (Space or
// Enter while it has the focus, a screen reader's press action) reports Pressed: the window gives
// it the button's whole command, what Click and MouseUp do together. A picture button shows a
// dotted focus mark over its picture while the keyboard moved the focus last; the mouse never
// gives it focus, and a mouse press on a picture takes the mark away.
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
    // A picture button: Tab reaches it and Space or Enter presses it (Pressed); screen readers see
    // a button that can be pressed. Decorations are neither.
    void setActsAsButton(bool on);
    bool ActsAsButton() const { return m_actsAsButton; }

signals:
    void MouseDown(Qt::MouseButton button, int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(Qt::MouseButton button, int x, int y);
    void Click();
    void Pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPicture(const QImage& picture, const QString& name);
    // In the layout's pixels: art drawn for a higher device pixel ratio takes the same room.
    QSize PictureSize() const;
    QRect DrawingRect() const;
    void SetFocusMarked(bool on);

    QImage m_picture;
    QString m_pictureName;
    bool m_autoSize = false;
    bool m_stretch = false;
    bool m_proportional = false;
    bool m_actsAsButton = false;
    // The focus came by Tab or Backtab, and no mouse press has come since.
    bool m_focusMarked = false;
};
