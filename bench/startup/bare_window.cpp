// The floor of the start-up benchmark: a QMainWindow of the main window's size and nothing else.
#include "app/TForm1.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(TForm1::DesignWidth, TForm1::DesignHeight);
    window.show();
    return app.exec();
}
