// The kinds of media files are one table (playlist/MediaKinds.cmake): the desktop entry CMake
// made from it, MPRIS and the open dialogs name the same kinds.
#include "desktop/MprisAdaptors.h"
#include "playlist/MediaKinds.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QDBusConnection>
#include <QFile>
#include <QRegularExpression>

class MediaKindsTest : public QObject {
    Q_OBJECT

private slots:
    void desktopEntryNamesTheTable()
    {
        QFile entry(qEnvironmentVariable("PLAYER_BINARY_DIR") + QStringLiteral("/org.brovex.Player.desktop"));
        QVERIFY2(entry.open(QIODevice::ReadOnly), qPrintable(entry.fileName()));
        const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
        const QStringList mimeLines = lines.filter(QRegularExpression(QStringLiteral("^MimeType=")));
        QCOMPARE(mimeLines.size(), 1);
        QCOMPARE(mimeLines.first().mid(9).split(u';', Qt::SkipEmptyParts), MediaMimeTypes());
        QVERIFY(mimeLines.first().endsWith(u';'));
    }

    void mprisNamesTheTable()
    {
        WindowFixture fixture;
        Mpris mpris(*fixture.window, QDBusConnection(QStringLiteral("no bus")));
        auto* root = mpris.findChild<MprisRoot*>();
        QVERIFY(root);
        QCOMPARE(root->SupportedMimeTypes(), MediaMimeTypes());
    }

    // Each open dialog offers every kind of the table by name, once.
    void dialogsNameEveryKind()
    {
        WindowFixture fixture;
        for (const TOpenDialog* dialog : {&fixture.window->OpenDialog1, &fixture.window->OpenDialog2}) {
            QStringList patterns;
            for (const QString& part : dialog->Options.Filter.split(u'|'))
                patterns += part.split(u';');
            for (const MediaKind& kind : kMediaKinds) {
                const QString pattern = QStringLiteral("*.") + QLatin1String(kind.Extension);
                QVERIFY2(patterns.count(pattern) == 1, qPrintable(pattern));
            }
        }
    }
};

PLAYER_TEST_MAIN(MediaKindsTest)
#include "test_media_kinds.moc"
