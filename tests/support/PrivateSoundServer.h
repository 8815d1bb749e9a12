#pragma once

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

// A PulseAudio server of the test's own with a null sink, reached through PULSE_SERVER while this
// lives.
class PrivateSoundServer {
public:
    PrivateSoundServer() { Start(); }
    ~PrivateSoundServer()
    {
        Signal(SIGCONT);
        m_server.kill();
        m_server.waitForFinished();
        qunsetenv("PULSE_SERVER");
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // As when the server crashes, or is killed, and the desktop starts it again on the same socket.
    void Restart()
    {
        m_server.kill();
        m_server.waitForFinished();
        QFile::remove(Socket());
        Start();
    }

    bool Answers()
    {
        QProcess info;
        info.start("pactl", {"info"});
        return info.waitForFinished(2000) && info.exitCode() == 0;
    }
    // The streams that play to the server now.
    int Streams()
    {
        QProcess list;
        list.start("pactl", {"list", "short", "sink-inputs"});
        return list.waitForFinished(2000) ? list.readAllStandardOutput().count('\n') : 0;
    }
    // The media role of each stream that plays to the server now, by the stream's number; an empty
    // text for a stream without one.
    QMap<int, QString> StreamRoles() { return EachStream(QStringLiteral("^\\s*media\\.role = \"(.*)\"$")); }
    // Any property of each stream that plays to the server now ("application.name"), the same way.
    QMap<int, QString> StreamProperty(const QString& name)
    {
        return EachStream(QStringLiteral("^\\s*") + QRegularExpression::escape(name) + QStringLiteral(" = \"(.*)\"$"));
    }
    // The number of channels of each stream that plays to the server now, by the stream's number.
    QMap<int, QString> StreamChannels() { return EachStream(QStringLiteral("^\\s*Sample Specification: \\S+ (\\d+)ch ")); }
    void Signal(int signal) { ::kill(pid_t(m_server.processId()), signal); }
    QString Log() { return QString::fromLocal8Bit(m_server.readAll()); }

private:
    // What the field's pattern captures in each stream's description, by the stream's number.
    QMap<int, QString> EachStream(const QString& field)
    {
        QProcess list;
        list.start("pactl", {"list", "sink-inputs"});
        QMap<int, QString> values;
        if (!list.waitForFinished(2000))
            return values;
        static const QRegularExpression stream(QStringLiteral("^Sink Input #(\\d+)$"));
        const QRegularExpression value(field);
        int number = -1;
        for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split(u'\n')) {
            if (const QRegularExpressionMatch match = stream.match(line); match.hasMatch())
                values.insert(number = match.captured(1).toInt(), QString());
            else if (const QRegularExpressionMatch match = value.match(line); match.hasMatch() && number >= 0)
                values[number] = match.captured(1);
        }
        return values;
    }

    void Start()
    {
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", m_folder.path());
        m_server.setProcessEnvironment(environment);
        m_server.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                                      "-L", "module-null-sink sink_name=test",
                                      "-L", "module-native-protocol-unix socket=" + Socket()});
        qputenv("PULSE_SERVER", "unix:" + Socket().toUtf8());
    }
    QString Socket() const { return m_folder.path() + "/native"; }

    QTemporaryDir m_folder;
    QProcess m_server;
};
