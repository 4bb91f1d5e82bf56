// VariantSwitch: the module variant radio buttons and the variant profiles.
#pragma once

#include "sequence/RgbFile.h"

#include <QObject>
#include <QStringList>

#include <array>

class SequenceDocument;

// What a module variant offers. The lists of the other areas only differ in their tails:
// the number of sequence slots and the pin functions behind "nix" and "9846,15Hz".
struct VariantProfile {
    int maxSteps;
    int sequenceSlots;        // "Sequenz 1" .. "Sequenz <slotCount>" in the slot, follow-up and mode lists
    bool brightnessTab;       // BB_Tab_Helligkeit shown
    int pinExtraCount;        // entries of CB_MF_Pin behind the two every variant has
    std::array<const char*, 4> pinExtras;
};

// The profile of a variant, as the window shows it after switching to it.
const VariantProfile& variantProfile(ModuleVariant variant);

// The reshaping of the window when the sequence document's variant changes (the variant radio
// buttons on Panel6 are views of it): the areas reshape their own lists from the signals.
class VariantSwitch : public QObject {
    Q_OBJECT
public:
    // Tags of the tab buttons the switch shows, hides or falls back to.
    static constexpr int NormalTag = 1;
    static constexpr int BrightnessTag = 5;
    // Entries of CB_MF_Pin every variant has ("nix", "9846,15Hz").
    static constexpr int SharedPinEntries = 2;

    // The document holds the variant and with it MaxSteps.
    explicit VariantSwitch(SequenceDocument& document, QObject* parent = nullptr);

    ModuleVariant selectedVariant() const;
    // Selects the variant; a variant that was not selected before applies its profile as a
    // click on its button does, the selected one changes nothing.
    void select(ModuleVariant variant);

    // Runs when the variant changes (a button becomes selected, or a file is loaded): applies
    // the variant's profile, in the order of the signals below.
    void RB_ATtiny85Click();

signals:
    // BB_Tab_Helligkeit is shown or hidden (hidden while pressed: back to "Normal").
    void brightnessTabShown(bool shown);
    // The slot, follow-up and mode lists hold "Sequenz 1" .. "Sequenz <slotCount>".
    void sequenceSlotsChanged(int slotCount);
    // CB_MF_Pin holds these entries behind the shared ones.
    void pinExtrasChanged(const QStringList& extras);

private:
    void apply(const VariantProfile& profile);

    SequenceDocument& m_document;
};
