// The reference for the start-up benchmark: start Qt, show an empty window, quit as soon as it is shown.

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(400, 25);
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
