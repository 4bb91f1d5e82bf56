#include "app/VariantProfiles.h"

#include "sequence/HeaderValues.h"
#include "document/SequenceDocument.h"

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

} // namespace

const VariantProfile& variantProfile(ModuleVariant variant)
{
    return Profiles[static_cast<int>(variant)];
}

VariantSwitch::VariantSwitch(SequenceDocument& document, QObject* parent)
    : QObject(parent), m_document(document)
{
    setObjectName(QStringLiteral("VariantSwitch"));
    connect(&m_document, &SequenceDocument::variantChanged, this, &VariantSwitch::RB_ATtiny85Click);
}

ModuleVariant VariantSwitch::selectedVariant() const
{
    return m_document.variant();
}

void VariantSwitch::select(ModuleVariant variant)
{
    m_document.setVariant(variant);
}

void VariantSwitch::RB_ATtiny85Click()
{
    apply(variantProfile(selectedVariant()));
}

// MaxSteps and with it the grid's row count and Count's range have followed the document's
// variant already; the tab and the lists follow here.
void VariantSwitch::apply(const VariantProfile& profile)
{
    emit brightnessTabShown(profile.brightnessTab);
    emit sequenceSlotsChanged(profile.sequenceSlots);
    QStringList extras;
    for (int i = 0; i < profile.pinExtraCount; ++i)
        extras << QString::fromUtf8(profile.pinExtras[std::size_t(i)]);
    emit pinExtrasChanged(extras);
}
