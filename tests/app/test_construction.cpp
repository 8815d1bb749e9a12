// What the window's construction leaves behind before it is ever shown: the settings path, the
// first bitmaps, the start-up panel; and where dropped files go. (The start volume: test_volume.)
#include "WindowFixture.h"

#include "TestMain.h"

#include <QMimeData>

// Checks a freshly built window slot by slot. Each slot builds its own WindowFixture, so none
// depends on state another left, and most checks run without showing the window. Only the drop
// test shows it, because it sends the window an event.
class ConstructionTest : public QObject {
    Q_OBJECT

private slots:
    void settingsPathInButton1();
    void firstBitmaps();
    void blackBeforeTheFirstPaint();
    void dropsReachTheWindow();
};

void ConstructionTest::settingsPathInButton1()
{
    WindowFixture fixture;
    const QString folder = fixture.SettingsFolder();
    QCOMPARE(fixture.window->SystemDir, folder);
    // Button1 is hidden, yet its text carries the full path of the settings file.
    QCOMPARE(fixture.window->Button1->text(), folder + QStringLiteral("/mpsett.ini"));
    QVERIFY(QFileInfo(folder).isDir()); // created when missing
    QCOMPARE(fixture.window->HintItemIndex, -1);
}

void ConstructionTest::firstBitmaps()
{
    WindowFixture fixture;
    const TForm1& form = *fixture.window;
    const QList<QPair<TImage*, const char*>> expected {
        {form.Im1, "OPEN1"}, {form.Image1, "PLAY1"}, {form.Image2, "NAZ1"}, {form.Image3, "VP1"},
        {form.Image4, "ST1"}, {form.Image5, "PA1"}, {form.Image6, "BEG1"}, {form.Image7, "SAVE1"},
        {form.Image8, "MUTE1"}, {form.Image9, "RND11"}, {form.Image10, "N"}, {form.Image11, "BREND"},
        {form.Image12, "OD"}, {form.Image13, "FD"}, {form.Image14, "CL"}, {form.Image16, "HL2"},
        {form.Image66, "BEG1"}};
    // A failure prints both picture names, which identifies the row except for BEG1, expected
    // twice.
    for (const auto& [image, name] : expected)
        QCOMPARE(image->PictureName(), QString::fromLatin1(name));
    QCOMPARE(form.Image15->Picture().size(), QSize(106, 85));
}

void ConstructionTest::blackBeforeTheFirstPaint()
{
    WindowFixture fixture;
    TForm1& form = *fixture.window;
    // The start-up panel covers the client area; around and under it everything is black.
    QCOMPARE(form.Panel3->geometry(), form.rect());
    form.Panel3->hide();
    const QImage shot = form.grab().toImage();
    // This point lies right of the lists and above the first radio button, so no control covers
    // it.
    QCOMPARE(QColor(shot.pixel(350, 165)), QColor(Qt::black));
    form.Panel3->show();
    const QImage covered = form.grab().toImage();
    // Without the panel these two points would show the bare window and Label2's band.
    QCOMPARE(QColor(covered.pixel(5, 200)), QColor(21, 21, 21));
    QCOMPARE(QColor(covered.pixel(395, 5)), QColor(21, 21, 21));
}

void ConstructionTest::dropsReachTheWindow()
{
    WindowFixture fixture;
    TForm1& form = *fixture.window;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QMimeData data;
    // fromLocalFile() encodes the #, which would otherwise start a URL fragment and cut the path.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/music/a #1.mp3"))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    // The event starts out ignored, so acceptance must come from a handler.
    QVERIFY(enter.isAccepted());
}

PLAYER_TEST_MAIN(ConstructionTest)
#include "test_construction.moc"
