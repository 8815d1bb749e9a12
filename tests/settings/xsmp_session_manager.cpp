// A session manager of the X session management protocol (XSMP), as small as the end-to-end tests
// need: what a desktop session (xfce4-session, ksmserver, gnome-session) asks of the programs it
// manages. It prints "SESSION_MANAGER=<address>" first, for the program under test to find it;
// then one line per event ("registered", "save-yourself-done 1", "closed") and it takes one
// command per line on its input:
//   checkpoint  asks every client to save its state while the session goes on;
//   logout      asks every client to save its state before the session ends, then tells it to die.
// A client is accepted without authentication, but only on the machine's own socket (libICE's
// "local" transport): the TCP listeners libICE also opens are neither announced nor served.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

struct Client {
    SmsConn connection = nullptr;
    bool shuttingDown = false;
};

std::vector<Client*> clients;

void Report(const char* event)
{
    std::printf("%s\n", event);
    std::fflush(stdout);
}

Status RegisterClient(SmsConn connection, SmPointer, char* previousId)
{
    std::free(previousId);
    char* id = SmsGenerateClientID(connection);
    const Status status = SmsRegisterClientReply(connection, id);
    std::free(id);
    Report("registered");
    return status;
}

void SaveYourselfDone(SmsConn connection, SmPointer data, Bool success)
{
    auto* client = static_cast<Client*>(data);
    std::printf("save-yourself-done %d\n", success ? 1 : 0);
    std::fflush(stdout);
    if (client->shuttingDown)
        SmsDie(connection);
}

// Forgets the client on an ICE connection that has ended; says so once.
void ForgetClientOn(IceConn ice)
{
    for (Client* client : clients) {
        if (SmsGetIceConnection(client->connection) != ice)
            continue;
        SmsCleanUp(client->connection);
        std::erase(clients, client);
        delete client;
        Report("closed");
        return;
    }
}

void CloseConnection(SmsConn connection, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    IceConn ice = SmsGetIceConnection(connection);
    ForgetClientOn(ice);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
}

void SetProperties(SmsConn, SmPointer, int count, SmProp** properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void GetProperties(SmsConn connection, SmPointer)
{
    SmsReturnProperties(connection, 0, nullptr);
}

void InteractRequest(SmsConn connection, SmPointer, int)
{
    SmsInteract(connection);
}

void InteractDone(SmsConn, SmPointer, Bool) {}
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void SaveYourselfPhase2Request(SmsConn, SmPointer) {}

Status NewClient(SmsConn connection, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**)
{
    auto* client = new Client {connection};
    clients.push_back(client);
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
            | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
            | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
            | SmsGetPropertiesProcMask;
    callbacks->register_client = {RegisterClient, client};
    callbacks->interact_request = {InteractRequest, client};
    callbacks->interact_done = {InteractDone, client};
    callbacks->save_yourself_request = {SaveYourselfRequest, client};
    callbacks->save_yourself_phase2_request = {SaveYourselfPhase2Request, client};
    callbacks->save_yourself_done = {SaveYourselfDone, client};
    callbacks->close_connection = {CloseConnection, client};
    callbacks->set_properties = {SetProperties, client};
    callbacks->delete_properties = {DeleteProperties, client};
    callbacks->get_properties = {GetProperties, client};
    return 1;
}

bool IsLocal(const char* networkId)
{
    return std::strncmp(networkId, "local/", 6) == 0;
}

// libICE frees the name after the call.
Bool AcceptLocalHost(char* hostName)
{
    return IsLocal(hostName) ? True : False;
}

void SaveYourselfAll(bool shutdown)
{
    for (Client* client : clients) {
        client->shuttingDown = shutdown;
        SmsSaveYourself(client->connection, SmSaveBoth, shutdown ? True : False, SmInteractStyleNone, False);
    }
}

} // namespace

int main()
{
    // A client that goes away is forgotten; libICE's own handlers would end the manager.
    IceSetIOErrorHandler([](IceConn) {});
    IceSetErrorHandler([](IceConn, Bool, int, unsigned long, int, int, IcePointer) {});
    char error[256] = "";
    if (!SmsInitialize("xsmp-session-manager", "1.0", NewClient, nullptr, AcceptLocalHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int listenerCount = 0;
    IceListenObj* allListeners = nullptr;
    if (!IceListenForConnections(&listenerCount, &allListeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    std::vector<IceListenObj> listeners;
    for (int i = 0; i < listenerCount; ++i) {
        char* id = IceGetListenConnectionString(allListeners[i]);
        if (IsLocal(id)) {
            IceSetHostBasedAuthProc(allListeners[i], AcceptLocalHost);
            listeners.push_back(allListeners[i]);
        }
        std::free(id);
    }
    if (listeners.empty()) {
        std::fprintf(stderr, "libICE opened no local socket\n");
        return 1;
    }
    char* address = IceComposeNetworkIdList(static_cast<int>(listeners.size()), listeners.data());
    std::printf("SESSION_MANAGER=%s\n", address);
    std::fflush(stdout);
    std::free(address);

    std::vector<IceConn> connections;
    std::string command;
    for (;;) {
        std::vector<pollfd> watched;
        watched.push_back({STDIN_FILENO, POLLIN, 0});
        for (IceListenObj listener : listeners)
            watched.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
        for (IceConn ice : connections)
            watched.push_back({IceConnectionNumber(ice), POLLIN, 0});
        if (poll(watched.data(), watched.size(), -1) < 0)
            return 1;

        if (watched[0].revents) {
            char buffer[256];
            const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
            if (count <= 0)
                return 0;
            command.append(buffer, count);
            for (size_t end; (end = command.find('\n')) != std::string::npos; command.erase(0, end + 1)) {
                const std::string line = command.substr(0, end);
                if (line == "checkpoint" || line == "logout")
                    SaveYourselfAll(line == "logout");
                else
                    std::fprintf(stderr, "unknown command: %s\n", line.c_str());
            }
        }
        // The connections polled, in the order they were watched; then those that came since.
        std::vector<IceConn> open;
        for (size_t i = 0; i < connections.size(); ++i) {
            IceConn ice = connections[i];
            if (!watched[1 + listeners.size() + i].revents) {
                open.push_back(ice);
                continue;
            }
            switch (IceProcessMessages(ice, nullptr, nullptr)) {
            case IceProcessMessagesIOError:
                ForgetClientOn(ice);
                IceSetShutdownNegotiation(ice, False);
                IceCloseConnection(ice);
                break;
            case IceProcessMessagesConnectionClosed:
                break;
            default:
                open.push_back(ice);
            }
        }
        connections = open;
        for (size_t i = 0; i < listeners.size(); ++i) {
            IceAcceptStatus status;
            if (watched[1 + i].revents)
                if (IceConn ice = IceAcceptConnection(listeners[i], &status); ice)
                    connections.push_back(ice);
        }
    }
}
