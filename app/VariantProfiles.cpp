#include "app/VariantProfiles.h"

#include "sequence/HeaderValues.h"
#include "sequence/SequenceDocument.h"
#include "widgets/FlatButton.h"
#include "widgets/RadioGroup.h"

#include <QComboBox>
#include <QRadioButton>

namespace {

// Indexed by ModuleVariant (the value a sequence file keeps in "Modul").
constexpr VariantProfile Profiles[] = {
    {variantMaxSteps(ModuleVariant::ATtiny85), variantSlotCount(ModuleVariant::ATtiny85), true, 4,
     {"RC5 Error", "RC5 Filter Output", "Master Sync Output", "Slave Sync Input"}},
    {variantMaxSteps(ModuleVariant::ATtiny45), variantSlotCount(ModuleVariant::ATtiny45), true, 0, {}},
    // The two "---" keep the sync functions at the positions the ATtiny85 list has them.
    {variantMaxSteps(ModuleVariant::ATtiny45MS), variantSlotCount(ModuleVariant::ATtiny45MS), false, 4,
     {"---", "---", "Master Sync Output", "Slave Sync Input"}},
};

// Entries of CB_MF_Pin every variant has ("nix", "9846,15Hz").
constexpr int SharedPinEntries = 2;
// Entries in front of "Sequenz 1".
constexpr int FixedSlotEntries = 0;    // CB_SequenzProgNummer
constexpr int FixedFollowEntries = 2;  // CB_SequenzFolgeProgNummer: "keine", "Feste Farbe"
constexpr int FixedModeEntries = 1;    // RG_Mode: "Feste Farbe"

// The sequence lists are combo boxes and a radio group; the same steps reshape both.
int entries(const QComboBox* list) { return list->count(); }
int entries(const TRadioGroup* list) { return list->count(); }
int selected(const QComboBox* list) { return list->currentIndex(); }
int selected(const TRadioGroup* list) { return list->ItemIndex(); }
void select(QComboBox* list, int index) { list->setCurrentIndex(index); }
void select(TRadioGroup* list, int index) { list->setItemIndex(index); }
void append(QComboBox* list, const QString& text) { list->addItem(text); }
void append(TRadioGroup* list, const QString& text) { list->appendItem(text); }
void removeLast(QComboBox* list) { list->removeItem(list->count() - 1); }
void removeLast(TRadioGroup* list) { list->removeLastItem(); }

// Brings a list to "Sequenz 1" .. "Sequenz <slotCount>" behind its fixed entries by changing
// only its tail. A selected entry that goes away hands the selection to the last entry that
// stays (selected before removing, so the list never holds no selection and reports one change).
template <class List>
void reshapeSequenceList(List* list, int fixedEntries, int slotCount)
{
    const int target = fixedEntries + slotCount;
    if (selected(list) >= target)
        select(list, target - 1);
    while (entries(list) > target)
        removeLast(list);
    while (entries(list) < target)
        append(list, QStringLiteral("Sequenz %1").arg(entries(list) - fixedEntries + 1));
}

} // namespace

const VariantProfile& variantProfile(ModuleVariant variant)
{
    return Profiles[static_cast<int>(variant)];
}

VariantSwitch::VariantSwitch(SequenceDocument& document, const Controls& controls, QObject* parent)
    : QObject(parent), m_document(document), m_controls(controls)
{
    setObjectName(QStringLiteral("VariantSwitch"));
    button(m_document.variant())->setChecked(true);
    for (std::size_t i = 0; i < m_controls.buttons.size(); ++i)
        // toggled(true) comes only when a button becomes selected (the previous one is
        // already cleared then); clicking the selected button again raises nothing.
        connect(m_controls.buttons[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                m_document.setVariant(static_cast<ModuleVariant>(i));
        });
    connect(&m_document, &SequenceDocument::variantChanged, this, &VariantSwitch::RB_ATtiny85Click);
}

ModuleVariant VariantSwitch::selectedVariant() const
{
    return m_document.variant();
}

QRadioButton* VariantSwitch::button(ModuleVariant variant) const
{
    return m_controls.buttons[static_cast<std::size_t>(variant)];
}

void VariantSwitch::select(ModuleVariant variant)
{
    m_document.setVariant(variant);
}

void VariantSwitch::RB_ATtiny85Click()
{
    button(selectedVariant())->setChecked(true);
    apply(variantProfile(selectedVariant()));
}

// MaxSteps and with it the grid's row count and Count's range have followed the document's
// variant already; the lists and the tab follow here.
void VariantSwitch::apply(const VariantProfile& profile)
{
    showBrightnessTab(profile.brightnessTab);

    reshapeSequenceList(m_controls.slotList, FixedSlotEntries, profile.sequenceSlots);
    reshapeSequenceList(m_controls.followList, FixedFollowEntries, profile.sequenceSlots);
    reshapeSequenceList(m_controls.modeList, FixedModeEntries, profile.sequenceSlots);

    reshapePinList(profile);
}

void VariantSwitch::showBrightnessTab(bool shown)
{
    TFlatSpeedButton* brightness = m_controls.brightnessTab;
    brightness->setVisible(shown);
    if (shown || !brightness->isChecked())
        return;
    // The brightness panel must not stay on screen without its tab: fall back to "Normal"
    // as a click on its tab does (the tab's handler runs at once).
    m_controls.normalTab->click();
}

void VariantSwitch::reshapePinList(const VariantProfile& profile)
{
    QComboBox* list = m_controls.pinList;
    // Everything behind the shared entries is rebuilt. A selection there falls back to "nix"
    // (no pin function) unless the new list has the same function at the same position.
    const int oldIndex = list->currentIndex();
    const QString oldText = list->itemText(oldIndex);
    if (oldIndex >= SharedPinEntries)
        list->setCurrentIndex(0);
    while (list->count() > SharedPinEntries)
        list->removeItem(list->count() - 1);
    for (int i = 0; i < profile.pinExtraCount; ++i)
        list->addItem(QString::fromUtf8(profile.pinExtras[i]));
    if (oldIndex >= SharedPinEntries && list->itemText(oldIndex) == oldText)
        list->setCurrentIndex(oldIndex);
}
