#include "tests/support/FormRig.h"

#include <QComboBox>
#include <QTest>

// Builds the program state, on the fake HID layer and watcher when discovery is asked for. It then
// routes the transmitter's pauses and the window's event pumps and exit requests into the rig's
// records, and only after that builds the window on the state and those services.
FormRig::FormRig(FormRigOptions options)
{
    if (options.discovery)
        state = std::make_unique<ProgramState>(&hid, &watcher);
    else
        state = std::make_unique<ProgramState>();
    state->transmitter.setPause([this](int ms) {
        pauses << ms;
        if (onPause)
            onPause();
    });
    FormServices s;
    s.prompts = &prompts;
    s.processEvents = [this] {
        ++pumps;
        if (onPump)
            onPump(pumps);
    };
    s.exitProcess = [this](int code) { exits << code; };
    form = std::make_unique<TForm1>(*state, s);
    if (options.transmitter)
        attachTransmitter();
    if (options.show)
        show();
}

void FormRig::attachTransmitter()
{
    hid.plugTransmitter();
    // Takes the first enumerated device, which is the transmitter only while no other fake was
    // plugged before it.
    device = std::make_unique<THidDevice>(hid, hid.enumerate().front());
    state->transmitter.setDevice(device.get());
}

void FormRig::show()
{
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("main window not exposed");
}

void FormRig::forget()
{
    // Leaves pumps and exits as they are.
    hid.sent.clear();
    pauses.clear();
}

QStringList comboItems(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}
