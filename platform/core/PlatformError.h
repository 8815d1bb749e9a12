#pragma once

#include <QString>
#include <stdexcept>

// The error a platform service raises when it cannot do what was asked: a file that cannot be
// opened or created, a skin resource that is missing, a media file that will not load. Event
// handlers let it pass; the application shows its text in an error box and goes on.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    QString Message() const { return m_message; }

private:
    QString m_message;
};
