#pragma once

#include <QLabel>

// A label whose box follows its text when AutoSize is on, as the count and track-number labels
// need when their text grows a second line.
class TLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    void setAutoSize(bool on);

private:
    bool m_autoSize = false;
};
