#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class QLocalServer;

// One player per desktop session. The first launch owns the name org.brovex.Player on the session
// bus or, when there is no bus, a local socket in $XDG_RUNTIME_DIR; a later launch hands it its
// files (absolute paths, and whether to enqueue them) and ends. The hand-over never hangs: a
// running player that does not take the files within 2 s is given up on, by the launch's own
// monotonic clock. The files open only when the launch, having had the player's answer in time,
// confirms that it ends: a launch that gave up (and opened a window of its own) never confirms,
// so the files never open twice, and no clock of one process is compared with another's. A player that keeps its
// settings in another folder (another $XDG_CONFIG_HOME: a test, a second profile) is another
// player: it does not take the files, and the launch opens a window of its own.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.brovex.Player")

public:
    enum class Outcome {
        Running,      // this launch is the one instance: it opens the window
        HandedOver,   // the running player took the files: this launch ends
        Alone,        // neither could be done (Problem() says why): this launch opens a window of its own
    };

    explicit SingleInstance(const QString& settingsFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    Outcome Start(const QStringList& paths, bool enqueue);
    QString Problem() const { return m_problem; }

public slots:
    // Called by a later launch over D-Bus: the paths as their bytes, each ended by a NUL byte (a
    // D-Bus string must be UTF-8, a path need not be). Returns the hand-over's number, which the
    // launch passes to Confirm when it ends; 0 when the launch's settings folder is not this
    // player's. A hand-over never confirmed is forgotten after a minute.
    Q_SCRIPTABLE qulonglong Open(const QByteArray& paths, bool enqueue, const QByteArray& settingsFolder);
    // The launch had the answer to Open in time and ends: its files open now.
    Q_SCRIPTABLE void Confirm(qulonglong handOver);

signals:
    // Files from a later launch; no paths: it asked for the window only. Emitted from the event
    // loop, after the launch has had its answer.
    void FilesHandedOver(const QStringList& paths, bool enqueue);

private:
    Outcome StartOnBus(const QByteArray& paths, bool enqueue);
    Outcome StartOnSocket(const QByteArray& paths, bool enqueue);
    void ReadRequest(class QLocalSocket* client);
    // Files of a launch that has not yet confirmed, by the hand-over's number.
    struct HandOver {
        QStringList paths;
        bool enqueue;
    };
    qulonglong Offer(const HandOver& handOver);
    QHash<qulonglong, HandOver> m_unconfirmed;
    qulonglong m_lastHandOver = 0;

    const QByteArray m_settingsFolder;
    QLocalServer* m_server = nullptr;
    QString m_problem;
};
