// ModulesView: the view "Module", what each of the seven emulated modules holds and shows.
#pragma once

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QTimer;
class TRGB_LED;
class TRGB_LED_Balken;

namespace emulator {
class ModuleEmulator;
}

// One row per module: an LED with the colour it shows now (animated while a sequence plays),
// its address and mode, a warning mark when its last upload would have failed, and its nine
// slots, each with a colour bar of the stored sequence and its checksum state. The heading
// says whether the modules are the virtual transmitter's or only what was sent to a real one.
class ModulesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameIntervalMs = 40;  // LED refresh while a sequence plays

    explicit ModulesView(emulator::ModuleEmulator& modules, QWidget* parent = nullptr);

    // Offers "Virtuellen Sender verwenden" (only while no real transmitter is there).
    void offerVirtualTransmitter(bool offered, bool checked);

public slots:
    // Refreshes the module's row at once; moduleChanged only marks it for the next turn of
    // the event loop, so an upload's frames cost one refresh per turn, not one per frame.
    void refresh(int module);
    void refreshAll();

signals:
    void virtualTransmitterRequested(bool on);

private:
    struct SlotCell {
        TRGB_LED_Balken* bar = nullptr;
        QLabel* state = nullptr;
    };
    struct Row {
        TRGB_LED* led = nullptr;
        QLabel* name = nullptr;
        QLabel* mode = nullptr;
        QLabel* warning = nullptr;
        std::array<SlotCell, 9> cells{};
    };

    void animate();
    void markChanged(int module);
    void showHeading();

    emulator::ModuleEmulator& m_modules;
    QLabel* m_heading;
    QCheckBox* m_useVirtual;
    std::array<Row, 7> m_rows{};
    QTimer* m_timer;
    std::array<bool, 7> m_changed{};
    bool m_refreshQueued = false;
};
