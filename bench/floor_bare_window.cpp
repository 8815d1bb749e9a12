// The floor for the start-up benchmark: a bare Qt window of the player's size and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.setFixedSize(402, 415);
    window.show();
    return application.exec();
}
