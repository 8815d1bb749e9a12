// A request's answer comes only while the request is the pending one: one already posted to the
// asking thread, but not yet run there, is dropped by a Cancel or a new Start.
#include "platform/core/BackgroundRequest.h"
#include "tests/support/TestMain.h"

#include <QScopeGuard>
#include <QSemaphore>

#include <memory>

class BackgroundRequestTest : public QObject {
    Q_OBJECT

private slots:
    void answerPostedBeforeCancelOrNewStartIsDropped_data();
    void answerPostedBeforeCancelOrNewStartIsDropped();
};

void BackgroundRequestTest::answerPostedBeforeCancelOrNewStartIsDropped_data()
{
    QTest::addColumn<bool>("startAnew");
    QTest::newRow("replaced by a new request") << true;
    QTest::newRow("cancelled") << false;
}

void BackgroundRequestTest::answerPostedBeforeCancelOrNewStartIsDropped()
{
    QFETCH(bool, startAnew);
    // An error escaping an answer (a call of an answer already dropped) is recorded, not shown.
    QStringList errors;
    TApplication::Instance()->OnException = [&errors](const QString& message) { errors << message; };
    const auto showErrors = qScopeGuard([] { TApplication::Instance()->OnException = nullptr; });
    BackgroundRequest<QString> request;
    QStringList answers;
    // The work's thread lets go of the work only after it has posted the answer: the release of
    // the work says the answer waits in this thread's queue.
    QSemaphore workLetGo;
    const auto work = [&workLetGo](const QString& result) {
        const std::shared_ptr<int> held(new int, [&workLetGo](int* value) {
            delete value;
            workLetGo.release();
        });
        return [held, result](const std::atomic<bool>&) { return result; };
    };
    const auto record = [&answers](const QString& asker) {
        return [&answers, asker](const QString& result) { answers << asker + ": " + result; };
    };

    request.Start(work("first read"), record("first"));
    QVERIFY(workLetGo.tryAcquire(1, 10000));
    if (startAnew)
        request.Start(work("second read"), record("second"));
    else
        request.Cancel();

    const QStringList expected = startAnew ? QStringList {"second: second read"} : QStringList();
    if (startAnew)
        QVERIFY(workLetGo.tryAcquire(1, 10000));
    QCoreApplication::processEvents();
    QCOMPARE(answers, expected);
    QCOMPARE(errors, QStringList());
}

PLAYER_TEST_MAIN(BackgroundRequestTest)
#include "test_background_request.moc"
