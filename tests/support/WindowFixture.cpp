/*
 * Builds the window over the fixture's services and takes it down before them.
 */
#include "WindowFixture.h"

#include "platform/controls/TApplication.h"

WindowFixture::WindowFixture(const std::function<void(WindowFixture&)>& prepare)
{
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    // Pointers swapped here, such as existenceUsed, are read only below, when the window is built.
    if (prepare)
        prepare(*this);
    TApplication::Instance()->OnException = [this](const QString& message) { dialogs.ShowError(message); };
    window = std::make_unique<TForm1>(TForm1Services {player, volume, dialogs, probe, *existenceUsed, *lookupsUsed});
}

WindowFixture::~WindowFixture()
{
    window.reset();
    // The handler captures this fixture, and the application object outlives it.
    TApplication::Instance()->OnException = nullptr;
}

QString WindowFixture::SettingsFolder() const
{
    return configHome.path() + QStringLiteral("/brovex-player");
}
