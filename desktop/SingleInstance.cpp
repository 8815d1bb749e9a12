#include "desktop/SingleInstance.h"

#include "platform/core/NativePath.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QVariant>
#include <QtEndian>

#include <algorithm>

namespace {

const QString kName = QStringLiteral("org.brovex.Player");
const QString kObjectPath = QStringLiteral("/org/brovex/Player");
constexpr int kHandOverMilliseconds = 2000;
// A launch that gave up never confirms: its files are forgotten after this long, by this player's
// own clock. A confirmed hand-over opens however late its confirmation is read.
constexpr int kForgetUnconfirmedMilliseconds = 60000;
const QString kOtherSettings = QStringLiteral("the running player keeps its settings in another folder; opening a window of its own");
const QString kNoAnswer = QStringLiteral("the running player did not answer within 2 s; opening a window of its own");

// A request on the local socket: a 4-byte big-endian length, then that many bytes: 'e' (enqueue)
// or 'o' (open), the settings folder and then the paths, each ended by a NUL byte. The answer is
// one byte: 'k' taken, 'n' not (another settings folder). A launch that had 'k' in time then sends
// 'c' (confirmed) and ends. Requests larger than this are refused.
constexpr quint32 kMaximumRequest = 16 * 1024 * 1024;

QByteArray JoinPaths(const QStringList& paths)
{
    QByteArray joined;
    for (const QString& path : paths)
        joined.append(PathToNative(path)).append('\0');
    return joined;
}

QStringList SplitPaths(const QByteArray& joined)
{
    QStringList paths;
    qsizetype start = 0;
    for (qsizetype end = joined.indexOf('\0'); end >= 0; start = end + 1, end = joined.indexOf('\0', start)) {
        if (end > start)
            paths.append(PathFromNative(joined.sliced(start, end - start)));
    }
    return paths;
}

} // namespace

SingleInstance::SingleInstance(const QString& settingsFolder, QObject* parent)
    : QObject(parent), m_settingsFolder(PathToNative(settingsFolder))
{
}

SingleInstance::~SingleInstance()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.objectRegisteredAt(kObjectPath) == this) {
        bus.unregisterObject(kObjectPath);
        bus.unregisterService(kName);
    }
}

SingleInstance::Outcome SingleInstance::Start(const QStringList& paths, bool enqueue)
{
    const QByteArray joined = JoinPaths(paths);
    if (QDBusConnection::sessionBus().isConnected())
        return StartOnBus(joined, enqueue);
    return StartOnSocket(joined, enqueue);
}

qulonglong SingleInstance::Open(const QByteArray& paths, bool enqueue, const QByteArray& settingsFolder)
{
    if (settingsFolder != m_settingsFolder)
        return 0;
    return Offer({SplitPaths(paths), enqueue});
}

qulonglong SingleInstance::Offer(const HandOver& handOver)
{
    const qulonglong number = ++m_lastHandOver;
    m_unconfirmed.insert(number, handOver);
    QTimer::singleShot(kForgetUnconfirmedMilliseconds, this, [this, number] { m_unconfirmed.remove(number); });
    return number;
}

void SingleInstance::Confirm(qulonglong handOver)
{
    const auto found = m_unconfirmed.constFind(handOver);
    if (found == m_unconfirmed.cend())
        return;
    const HandOver files = *found;
    m_unconfirmed.erase(found);
    // The launch has ended or is ending; the window takes the files when the event loop comes
    // round, so that an error box they cause never keeps anyone waiting.
    QTimer::singleShot(0, this, [this, files] { emit FilesHandedOver(files.paths, files.enqueue); });
}

SingleInstance::Outcome SingleInstance::StartOnBus(const QByteArray& paths, bool enqueue)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDeadlineTimer deadline(kHandOverMilliseconds);
    // The object is there before the name: a launch that finds the name finds the object too.
    if (!bus.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots)) {
        m_problem = QStringLiteral("cannot offer the hand-over on the session bus");
        return Outcome::Alone;
    }
    // Twice: a player that was just closing can let the name go between the two calls.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed = bus.interface()->registerService(
            kName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (!claimed.isValid()) {
            m_problem = QStringLiteral("the session bus refused the name %1: %2").arg(kName, claimed.error().message());
            break;
        }
        if (claimed.value() == QDBusConnectionInterface::ServiceRegistered)
            return Outcome::Running;

        QDBusMessage call = QDBusMessage::createMethodCall(kName, kObjectPath, kName, QStringLiteral("Open"));
        call << paths << enqueue << m_settingsFolder;
        const QDBusMessage answer = bus.call(call, QDBus::Block, int(std::max<qint64>(1, deadline.remainingTime())));
        if (answer.type() == QDBusMessage::ReplyMessage && !deadline.hasExpired()) {
            const qulonglong handOver = answer.arguments().value(0).toULongLong();
            if (handOver != 0) {
                // Sent before this launch ends; whenever the player reads it, the files open.
                QDBusMessage confirm = QDBusMessage::createMethodCall(kName, kObjectPath, kName, QStringLiteral("Confirm"));
                confirm << handOver;
                bus.call(confirm, QDBus::Block, kHandOverMilliseconds);
                return Outcome::HandedOver;
            }
            m_problem = kOtherSettings;
            break;
        }
        if (answer.type() == QDBusMessage::ReplyMessage) {
            m_problem = kNoAnswer;
            break;
        }
        if (answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply")) {
            m_problem = kNoAnswer;
            break;
        }
        m_problem = QStringLiteral("the running player did not take the files: %1").arg(answer.errorMessage());
        if (answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
            break;
    }
    bus.unregisterObject(kObjectPath);
    return Outcome::Alone;
}

SingleInstance::Outcome SingleInstance::StartOnSocket(const QByteArray& paths, bool enqueue)
{
    // The user's own runtime folder (mode 0700): no other user can reach the socket.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        m_problem = QStringLiteral("no session bus and no runtime folder: another player may be running");
        return Outcome::Alone;
    }
    const QString socketPath = folder + QLatin1Char('/') + kName;
    const QDeadlineTimer deadline(kHandOverMilliseconds);

    // Two launches at once: the lock lets one of them look and claim at a time. A lock left by a
    // player that died is taken over.
    QLockFile lock(socketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(int(deadline.remainingTime()))) {
        m_problem = kNoAnswer;
        return Outcome::Alone;
    }

    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(int(deadline.remainingTime()))) {
        QByteArray request(1, enqueue ? 'e' : 'o');
        request.append(m_settingsFolder).append('\0').append(paths);
        QByteArray length(4, '\0');
        qToBigEndian(quint32(request.size()), length.data());
        socket.write(length + request);
        while (socket.bytesAvailable() == 0 && !deadline.hasExpired()) {
            if (!socket.waitForReadyRead(int(deadline.remainingTime())))
                break;
        }
        const QByteArray answer = socket.read(1);
        if (answer == "k" && !deadline.hasExpired()) {
            socket.write("c");
            socket.waitForBytesWritten(kHandOverMilliseconds);
            return Outcome::HandedOver;
        }
        if (answer == "k") {
            m_problem = kNoAnswer;
            return Outcome::Alone;
        }
        m_problem = answer == "n" ? kOtherSettings : kNoAnswer;
        return Outcome::Alone;
    }

    // Nobody listens: a socket file left by a player that crashed is removed, and this launch
    // becomes the one.
    QLocalServer::removeServer(socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath)) {
        m_problem = QStringLiteral("cannot listen on %1: %2").arg(socketPath, m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return Outcome::Alone;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] { ReadRequest(client); });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            ReadRequest(client);
        }
    });
    return Outcome::Running;
}

void SingleInstance::ReadRequest(QLocalSocket* client)
{
    // After the answer: the launch's confirmation, or nothing when it gave up.
    const QVariant offered = client->property("handOver");
    if (offered.isValid()) {
        if (client->read(1) == "c")
            Confirm(offered.toULongLong());
        return;
    }
    if (client->bytesAvailable() < 4)
        return;
    const quint32 length = qFromBigEndian<quint32>(client->peek(4).constData());
    if (length < 1 || length > kMaximumRequest) {
        client->abort();
        return;
    }
    if (client->bytesAvailable() < qint64(4 + length))
        return;
    client->read(4);
    const QByteArray request = client->read(length);
    const qsizetype folderEnd = request.indexOf('\0', 1);
    if (folderEnd < 0) {
        client->abort();
        return;
    }
    const qulonglong handOver = Open(request.sliced(folderEnd + 1), request.front() == 'e', request.sliced(1, folderEnd - 1));
    if (handOver != 0)
        client->setProperty("handOver", handOver);
    client->write(handOver != 0 ? "k" : "n");
    client->flush();
    if (handOver != 0 && client->bytesAvailable() > 0)
        ReadRequest(client);
}
