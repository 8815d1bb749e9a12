#pragma once

#include <QApplication>
#include <QColor>
#include <QPoint>
#include <QTranslator>
#include <functional>

// What a hint is about to show: the control it belongs to, where on the screen its window goes and
// its text. The application's hint handler may change the position and the text.
struct THintInfo {
    QWidget* HintControl = nullptr;
    QPoint HintPos;
    QString HintStr;
    QPoint CursorPos; // the pointer, in the control's coordinates
};

// The application object: hint colour and duration, the title of error and message boxes, one
// application-wide hint handler, and the last line of defence for errors: an error that escapes an
// event handler is shown in an error box and the program goes on.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    static TApplication* Instance();

    void SetHintColor(const QColor& color);
    void SetHintHidePause(int milliseconds) { m_hintHidePause = milliseconds; }
    int HintHidePause() const { return m_hintHidePause; }
    void SetTitle(const QString& title);
    QString Title() const;

    // Called for every hint before it shows.
    std::function<void(THintInfo&)> OnShowHint;
    // Withdraws the hint that is showing; the next one shows after the usual delay.
    void CancelHint();

    // Shows an error that escaped an event handler: through OnException when it is set, else in
    // the desktop's message box.
    std::function<void(const QString& message)> OnException;
    void ShowException(const QString& message);

    // Runs code that Qt calls (an event or signal handler) and shows an error it raises in an
    // error box. Qt's own code is built without exception support: an error let through it would
    // skip its clean-ups (it leaks, and it is undefined behaviour for a slot), so handlers bound
    // to Qt's signals and events run through this.
    static void RunShowingErrors(const std::function<void()>& code);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool ShowHintFor(QWidget* widget, const QPoint& globalPos);
    void LoadQtTranslations();

    int m_hintHidePause = 2500;
    // Not Qt's application display name: Qt would append that to every window caption.
    QString m_title;
    QTranslator m_qtTranslations;
};
