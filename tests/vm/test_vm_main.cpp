// The program run inside the VM: the HID stack on its own, then the main window over it,
// then tintaro-send, then two tintaro-sends at once.
#include <QApplication>

int runHidStackTests(int argc, char** argv);
int runWindowTests(int argc, char** argv);
int runCliTests(int argc, char** argv);
int runLockTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int stack = runHidStackTests(argc, argv);
    const int window = runWindowTests(argc, argv);
    const int cli = runCliTests(argc, argv);
    const int lock = runLockTests(argc, argv);
    return stack != 0 || window != 0 || cli != 0 || lock != 0 ? 1 : 0;
}
