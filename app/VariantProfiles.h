// VariantSwitch: the module variant radio buttons and the variant profiles.
#pragma once

#include "sequence/RgbFile.h"

#include <QObject>

#include <array>

class QComboBox;
class QRadioButton;
class SequenceGridModel;
class TCSpinEdit;
class TFlatSpeedButton;
class TRadioGroup;

// What a module variant offers. The lists of the other areas only differ in their tails:
// the number of sequence slots and the pin functions behind "nix" and "9846,15Hz".
struct VariantProfile {
    int maxSteps;
    int sequenceSlots;        // "Sequenz 1" .. "Sequenz <slots>" in the slot, follow-up and mode lists
    bool brightnessTab;       // BB_Tab_Helligkeit shown
    int pinExtraCount;        // entries of CB_MF_Pin behind the two every variant has
    std::array<const char*, 4> pinExtras;
};

// The profile of a variant, as the window shows it after switching to it.
const VariantProfile& variantProfile(ModuleVariant variant);

// The three variant radio buttons on Panel6 and the reshaping of the window when one
// becomes selected. The selected button is the only store of the variant.
class VariantSwitch : public QObject {
    Q_OBJECT
public:
    // Tags of the tab buttons the switch shows, hides or falls back to.
    static constexpr int NormalTag = 1;
    static constexpr int BrightnessTag = 5;

    // The controls the switch reads and reshapes; they belong to other areas.
    struct Controls {
        std::array<QRadioButton*, 3> buttons;   // by ModuleVariant: RB_ATtiny85, RB_ATtiny45, RB_ATtiny45_S
        TFlatSpeedButton* normalTab;            // BB_Tab_Normal
        TFlatSpeedButton* brightnessTab;        // BB_Tab_Helligkeit
        QComboBox* slotList;                    // CB_SequenzProgNummer
        QComboBox* followList;                  // CB_SequenzFolgeProgNummer
        TRadioGroup* modeList;                  // RG_Mode
        QComboBox* pinList;                     // CB_MF_Pin
        TCSpinEdit* count;                      // Count_CSpinEdit, at most MaxSteps
    };

    // MaxSteps is the grid model's step row count.
    VariantSwitch(SequenceGridModel& grid, const Controls& controls, QObject* parent = nullptr);

    // RB_ATtiny85 if selected, else RB_ATtiny45 if selected, else ATtiny45 (MS).
    ModuleVariant selectedVariant() const;
    QRadioButton* button(ModuleVariant variant) const;
    // Selects the variant's button; a button that was not selected before applies its
    // profile as a click does, the selected one changes nothing.
    void select(ModuleVariant variant);

    // The common handler of the three buttons; runs only when a button becomes selected.
    void RB_ATtiny85Click();

private:
    void apply(const VariantProfile& profile);
    void showBrightnessTab(bool shown);
    void reshapePinList(const VariantProfile& profile);

    SequenceGridModel& m_grid;
    Controls m_controls;
};
