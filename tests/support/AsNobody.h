#pragma once

// Checks that must run without root. The tests run as root, who reads and writes every file and
// owns nothing that a user's folder would hold: a test function that needs an ordinary user calls
// RerunAsNobody() while it is root, which runs the same test function and data row again in a
// child process as the user "nobody", and checks that the child passed. The child finds
// IsNobodyRun() true.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace AsNobody {

inline const char kMarker[] = "PLAYER_TEST_AS_NOBODY";

inline bool IsNobodyRun()
{
    return qEnvironmentVariableIsSet(kMarker);
}

// The user id and group id of "nobody", or nothing when there is no such user.
inline std::optional<std::pair<uid_t, gid_t>> NobodyIds()
{
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        return std::nullopt;
    return std::pair(nobody->pw_uid, nobody->pw_gid);
}

// Runs the current test function and data row in a child process as "nobody", with these
// variables added to its environment, and fails the test unless the child passes.
inline void RerunAsNobody(const QList<std::pair<QString, QString>>& environment = {})
{
    QVERIFY2(!IsNobodyRun(), "still root after dropping root");
    const auto ids = NobodyIds();
    QVERIFY2(ids, "there is no user \"nobody\" to run this check as");
    const auto [uid, gid] = *ids;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(kMarker, "1");
    for (const auto& [name, value] : environment)
        variables.insert(name, value);
    child.setProcessEnvironment(variables);
    child.setWorkingDirectory(QDir::tempPath());
    child.setChildProcessModifier([uid, gid] {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(125);
    });
    QString test = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        test += u':' + QString::fromLocal8Bit(QTest::currentDataTag());
    child.start(QCoreApplication::applicationFilePath(), {test});
    QVERIFY2(child.waitForFinished(120000), "the check as \"nobody\" did not end");
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             "the check as \"nobody\" failed (exit code " + QByteArray::number(child.exitCode()) + "):\n" + output);
    QVERIFY2(output.contains("PASS   : ") && output.contains(" 0 failed, 0 skipped"), output);
}

} // namespace AsNobody
