// The window at every scale Qt accepts and the standard dialogs in the user's language. Both are
// fixed when the application starts, so each case runs this program again as a child with the
// scale factor or the locale in its environment, and the child checks what it sees.
#include "WindowFixture.h"

#include "TestMain.h"

#include "platform/dialogs/QtDialogs.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QRadioButton>
#include <QStyleOptionButton>

namespace {

// Runs one test function of this program in a child with the given environment; the child's
// report is shown when it fails.
void RunChild(const char* function, const QStringList& environment)
{
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    childEnvironment.remove(QStringLiteral("LANGUAGE"));
    for (const QString& variable : environment)
        childEnvironment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    QProcess child;
    child.setProcessEnvironment(childEnvironment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(function)});
    QVERIFY(child.waitForFinished(300000));
    const QByteArray report = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, report.constData());
}

// The rectangle of the pixels of this colour, in the image's own pixels.
QRect InkOf(const QImage& image, QRgb colour)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == colour)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

} // namespace

class ScalesAndLanguagesTest : public QObject {
    Q_OBJECT

private slots:
    void atEveryScale_data();
    void atEveryScale();
    void windowAtThisScale();
    void dialogLanguage_data();
    void dialogLanguage();
    void openDialogCancelText();
};

void ScalesAndLanguagesTest::atEveryScale_data()
{
    QTest::addColumn<QString>("scale");
    for (const char* scale : {"0.5", "1", "1.25", "1.5", "2", "3", "4"})
        QTest::newRow(scale) << QString::fromLatin1(scale);
}

void ScalesAndLanguagesTest::atEveryScale()
{
    QFETCH(QString, scale);
    RunChild("windowAtThisScale", {"QT_SCALE_FACTOR=" + scale});
}

void ScalesAndLanguagesTest::windowAtThisScale()
{
    WindowFixture fixture;
    TForm1& form = *fixture.window;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const qreal scale = form.devicePixelRatioF();
    qInfo() << "device pixel ratio" << scale;

    // The layout is in the design's logical pixels at every scale (where the device size is not a
    // whole number of pixels, Qt rounds the window by one).
    QVERIFY2(qAbs(form.width() - 402) <= 1 && qAbs(form.height() - 415) <= 1,
             qPrintable(QStringLiteral("%1 x %2").arg(form.width()).arg(form.height())));
    QCOMPARE(form.Im1->geometry(), QRect(8, 352, 28, 25));
    QCOMPARE(form.Image8->geometry(), QRect(41, 379, 33, 16));
    QCOMPARE(form.Image11->geometry(), QRect(314, 31, 64, 64));
    QCOMPARE(form.ListBox2->geometry(), QRect(6, 25, 292, 320));
    QCOMPARE(form.Image6->geometry(), QRect(1, -2, 25, 15));
    // Above 100 % the art drawn at 2x is shown, in the same room.
    const qreal artRatio = scale > 1.0 ? 2.0 : 1.0;
    for (TImage* picture : {form.Im1, form.Image6, form.Image11, form.Image15, form.Image16})
        QVERIFY2(picture->Picture().devicePixelRatio() == artRatio, qPrintable(picture->objectName()));

    // The bitmap face only where it can draw the text as asked; the scalable one elsewhere.
    const bool bitmapFace = qFuzzyCompare(scale, 1.0) && QFontDatabase::families().contains("MS Sans Serif");
    for (QWidget* control : std::initializer_list<QWidget*> {form.Label1, form.Label3, form.RadioButton1,
                                                             form.RadioButton2, form.RadioButton3, form.ListBox2}) {
        const QFontInfo drawn(control->font());
        QVERIFY2((drawn.family() == "MS Sans Serif") == bitmapFace, qPrintable(control->objectName()));
        QVERIFY2(form.rect().contains(control->geometry()), qPrintable(control->objectName()));
    }
    // Each text keeps inside its control: the labels' boxes, the radio buttons' text areas.
    for (TLabel* label : {form.Label1, form.Label3})
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), qPrintable(label->objectName()));
    for (QRadioButton* radio : {form.RadioButton1, form.RadioButton2, form.RadioButton3}) {
        QStyleOptionButton option;
        option.initFrom(radio);
        const QRect textArea = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        const int advance = radio->fontMetrics().horizontalAdvance(radio->text());
        QVERIFY2(advance <= textArea.width(),
                 qPrintable(QStringLiteral("%1: %2 > %3").arg(radio->objectName()).arg(advance).arg(textArea.width())));
    }
    QVERIFY(QFontMetrics(form.ListBox2->font()).height() <= form.ListBox2->ItemHeight());

    // The start-up caption: 19 px and bold, in a face that has that size and weight.
    const QFontInfo caption(form.Panel3->font());
    QVERIFY(caption.family() != "MS Sans Serif");
    QCOMPARE(caption.pixelSize(), 19);
    QVERIFY(caption.bold());
    const QImage panel = form.Panel3->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect ink = InkOf(panel, qRgb(255, 255, 255));
    // The bitmap face drew it 13 px high at most (ascender to descender); 19 px is about 18.
    QVERIFY2(ink.height() / scale >= 14, qPrintable(QString::number(ink.height() / scale)));
    QVERIFY(QRect(QPoint(0, 0), panel.size()).contains(ink));
}

void ScalesAndLanguagesTest::dialogLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Russian") << "ru_RU.UTF-8" << "Отмена";
    QTest::newRow("C") << "C" << "Cancel";
    QTest::newRow("a language Qt has no translation for") << "ia_FR.UTF-8" << "Cancel";
    QTest::newRow("no such locale") << "xx_YY.UTF-8" << "Cancel";
}

void ScalesAndLanguagesTest::dialogLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, cancel);
    RunChild("openDialogCancelText", {"LANG=" + locale, "LC_ALL=" + locale, "EXPECTED_CANCEL=" + cancel});
}

void ScalesAndLanguagesTest::openDialogCancelText()
{
    QtDialogs dialogs;
    QString cancelText;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            cancelText = buttons->button(QDialogButtonBox::Cancel)->text();
        dialog->reject();
    });
    answer.start(10);
    FileDialogRequest request;
    request.Title = QStringLiteral("Добавить файлы");
    QVERIFY(!dialogs.OpenFiles(request));
    QCOMPARE(cancelText.remove('&'), qEnvironmentVariable("EXPECTED_CANCEL", "Cancel"));
}

PLAYER_TEST_MAIN(ScalesAndLanguagesTest)
#include "test_scales_and_languages.moc"
