#pragma once

// Checks of access rights as a user without root. Root reads and writes every file whatever its
// mode, so a test program running as root runs such a check again in a child process as the user
// "nobody":
//
//     if (geteuid() == 0)
//         return RerunAsNobody("testFunction:data row");
//
// The child finds RunningAsNobody() true, and any variables given added to its environment.
// The child is a copy of the test program in a folder of its own that everyone may enter, so it
// starts wherever the build folder lies (a clone below a folder of mode 0700, say); where even
// that copy cannot be run, the failure says why.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

inline bool RunningAsNobody()
{
    return qEnvironmentVariableIsSet("TEST_DROPPED_ROOT");
}

inline void RerunAsNobody(const QString& testFunctionAndRow,
                          const QList<std::pair<QString, QString>>& variables = {})
{
    QVERIFY2(!RunningAsNobody(), "still root after dropping root");
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        QSKIP("running as root, and there is no user \"nobody\" to run this check as");
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;

    // The copy of the program, and a temporary folder for the child as /tmp is for everyone.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    const QString temporary = folder.filePath("tmp");
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    QVERIFY(QDir().mkdir(temporary));
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(folder.path(), everyone));
    QVERIFY(QFile::setPermissions(program, everyone));
    QCOMPARE(chmod(QFile::encodeName(temporary).constData(), 01777), 0);

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TEST_DROPPED_ROOT", "1");
    environment.insert("TMPDIR", temporary);
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(temporary);
    const QByteArray cannotRun = "nobody cannot run " + QFile::encodeName(program)
        + ": a folder on its way may not be entered (" + QFile::encodeName(QDir::tempPath()) + ")\n";
    const QByteArray cannotBecomeNobody = "cannot become the user \"nobody\"\n";
    const QByteArray programPath = QFile::encodeName(program);
    child.setChildProcessModifier([uid, gid, &cannotRun, &cannotBecomeNobody, &programPath] {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
            (void)!write(STDERR_FILENO, cannotBecomeNobody.constData(), size_t(cannotBecomeNobody.size()));
            _exit(125);
        }
        if (access(programPath.constData(), X_OK) != 0) {
            (void)!write(STDERR_FILENO, cannotRun.constData(), size_t(cannotRun.size()));
            _exit(126);
        }
    });
    child.start(program, {testFunctionAndRow});
    const bool ended = child.waitForFinished(120000);
    if (!ended)
        child.kill();
    child.waitForFinished();
    const QByteArray output = child.readAll();
    QVERIFY2(ended, "the check as \"nobody\" did not end:\n" + output);
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             "the check as \"nobody\" failed (exit code " + QByteArray::number(child.exitCode()) + "):\n" + output);
    // Only the one check ran, and passed: none skipped.
    QVERIFY2(output.contains("Totals: 3 passed, 0 failed, 0 skipped"), output);
}
