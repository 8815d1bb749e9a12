#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

// While this lives, the sound server's address leads nowhere, so the engine's PulseAudio output
// cannot open; naming an address also keeps a server from being started for the engine.
class NoSoundServer {
public:
    NoSoundServer() : m_saved(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", "unix:" + m_folder.path().toUtf8() + "/no-server");
    }
    ~NoSoundServer()
    {
        if (m_saved.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", m_saved);
    }
    NoSoundServer(const NoSoundServer&) = delete;
    NoSoundServer& operator=(const NoSoundServer&) = delete;

private:
    QByteArray m_saved;
    QTemporaryDir m_folder;
};
