// VariantSwitch: the module variant radio buttons and the variant profiles.
#pragma once

#include "sequence/RgbFile.h"

#include <QObject>

#include <array>

class QComboBox;
class QRadioButton;
class SequenceDocument;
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

// The three variant radio buttons on Panel6, views of the sequence document's variant, and
// the reshaping of the window when the variant changes.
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
    };

    // The document holds the variant and with it MaxSteps.
    VariantSwitch(SequenceDocument& document, const Controls& controls, QObject* parent = nullptr);

    ModuleVariant selectedVariant() const;
    QRadioButton* button(ModuleVariant variant) const;
    // Selects the variant's button; a button that was not selected before applies its
    // profile as a click does, the selected one changes nothing.
    void select(ModuleVariant variant);

    // Runs when the variant changes (a button becomes selected, or a file is loaded): selects
    // the variant's button and applies its profile.
    void RB_ATtiny85Click();

private:
    void apply(const VariantProfile& profile);
    void showBrightnessTab(bool shown);
    void reshapePinList(const VariantProfile& profile);

    SequenceDocument& m_document;
    Controls m_controls;
};
