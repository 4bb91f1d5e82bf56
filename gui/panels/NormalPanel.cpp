/*
 * Builds the "Normal" tab's widgets at fixed positions and forwards every button click and the
 * marker box as the panel's own signals. The panel sends nothing itself: listeners such as
 * ModeAndReset react to these signals and read or write through the accessors. Channel numbers 0,
 * 1 and 2 select the red, green and blue value fields.
 */
#include "panels/NormalPanel.h"

#include "widgets/FlatButton.h"
#include "widgets/ListTail.h"
#include "widgets/PaintPace.h"
#include "widgets/RadioGroup.h"
#include "widgets/Placement.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {
// Yields ten entries, "Feste Farbe" at index 0 and "Sequenz 1" to "Sequenz 9" at indices 1 to 9.
// An entry's index is therefore the mode number that selectedMode returns.
QStringList modeItems()
{
    QStringList items{QStringLiteral("Feste Farbe")};
    for (int i = 1; i <= 9; ++i)
        items << QStringLiteral("Sequenz %1").arg(i);
    return items;
}

} // namespace

NormalPanel::NormalPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PA_Normal"));

    E_Toggle_CheckBox = new QCheckBox(QStringLiteral("Toggle"), this);
    E_Toggle_CheckBox->setObjectName(QStringLiteral("E_Toggle_CheckBox"));
    E_Toggle_CheckBox->setGeometry(8, 4, 80, 18);

    // The spin ranges bound the free frame: channel 0..3, data 0..255. setFreeFrame writes into
    // these same controls.
    E_ADR_CSpinEdit = TCSpinEdit::place(this, "E_ADR_CSpinEdit", 0, 3, 0, {8, 40, 50, 22},
                                        placeLabel(this, QStringLiteral("Befehl:"), 8, 24));
    E_DAT_CSpinEdit = TCSpinEdit::place(this, "E_DAT_CSpinEdit", 0, 255, 0, {64, 40, 56, 22},
                                        placeLabel(this, QStringLiteral("Data:"), 64, 24));
    BT_RC5_16B_senden = TFlatButton::place(this, "BT_RC5_16B_senden",
                                           QStringLiteral("Send RC5 (16Bit-Mode)"), {128, 39, 150, 24});

    const struct {
        const char* name;
        const char* label;
        QRgb colour;
    } fields[] = {{"Red_Edit", "Rot", qRgb(255, 204, 204)},
                  {"Green_Edit", "Grün", qRgb(204, 255, 204)},
                  {"Blue_Edit", "Blau", qRgb(204, 204, 255)}};
    QLineEdit* edits[3];
    // The fields sit 44 px apart, at x = 8, 52 and 96. They are read-only, so only
    // setChannelValueText changes their text.
    for (int i = 0; i < 3; ++i) {
        auto* e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QString::fromLatin1(fields[i].name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        e->setGeometry(8 + i * 44, 74, 40, 21);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QColor::fromRgb(fields[i].colour));
        e->setPalette(p);
        e->setAccessibleName(QString::fromUtf8(fields[i].label));
        edits[i] = e;
    }
    Red_Edit = edits[0];
    Green_Edit = edits[1];
    Blue_Edit = edits[2];
    BB_RC5_extended = TFlatButton::place(this, "BB_RC5_extended",
                                         QStringLiteral("Sende RGB-Werte"), {148, 73, 130, 24});

    RG_Mode = new TRadioGroup(QStringLiteral("Modus:"), modeItems(), 2, this);
    RG_Mode->setObjectName(QStringLiteral("RG_Mode"));
    RG_Mode->setGeometry(8, 104, 196, 118);
    // A preset selection makes selectedMode return 0 rather than -1 before the user picks, so
    // "Setze Modus" works at once.
    RG_Mode->setItemIndex(0);

    BT_Setze_Mode = TFlatButton::place(this, "BT_Setze_Mode", QStringLiteral("Setze Modus"), {212, 112, 130, 24});
    BT_Mode_Speichern = TFlatButton::place(this, "BT_Mode_Speichern",
                                           QStringLiteral("Modus speichern"), {212, 140, 130, 24});
    BB_Reset = TFlatButton::place(this, "BB_Reset", QStringLiteral("Reset"), {212, 190, 130, 24});

    CB_MarkerEnabled = new QCheckBox(QStringLiteral("Marker sichtbar"), this);
    CB_MarkerEnabled->setObjectName(QStringLiteral("CB_MarkerEnabled"));
    CB_MarkerEnabled->setGeometry(8, 228, 150, 18);
    // Each click and the marker box are connected signal to signal, so listeners attach to the
    // panel and never to its private widgets.
    connect(CB_MarkerEnabled, &QCheckBox::toggled, this, &NormalPanel::markerVisibleChanged);
    connect(BT_RC5_16B_senden, &QPushButton::clicked, this, &NormalPanel::freeFrameClicked);
    connect(BB_RC5_extended, &QPushButton::clicked, this, &NormalPanel::sendValuesClicked);
    connect(BT_Setze_Mode, &QPushButton::clicked, this, &NormalPanel::setModeClicked);
    connect(BT_Mode_Speichern, &QPushButton::clicked, this, &NormalPanel::storeModeClicked);
    connect(BB_Reset, &QPushButton::clicked, this, &NormalPanel::resetClicked);
}

bool NormalPanel::toggle() const
{
    return E_Toggle_CheckBox->isChecked();
}

void NormalPanel::setToggle(bool on)
{
    E_Toggle_CheckBox->setChecked(on);
}

int NormalPanel::frameChannel() const
{
    return E_ADR_CSpinEdit->value();
}

int NormalPanel::frameData() const
{
    return E_DAT_CSpinEdit->value();
}

void NormalPanel::setFreeFrame(int channel, int data)
{
    E_ADR_CSpinEdit->setValue(channel);
    E_DAT_CSpinEdit->setValue(data);
}

void NormalPanel::setChannelValueText(int channel, int value)
{
    valueEdit(channel)->setText(QString::number(value));
}

void NormalPanel::repaintChannelValue(int channel)
{
    PaintPace::repaintNow(valueEdit(channel));
}

int NormalPanel::selectedMode() const
{
    return RG_Mode->ItemIndex();
}

QLineEdit* NormalPanel::valueEdit(int channel) const
{
    // Any channel other than 0 or 1 selects the blue field, for example 2, but also 3 or -1.
    return channel == 0 ? Red_Edit : channel == 1 ? Green_Edit : Blue_Edit;
}

void NormalPanel::setSequenceSlots(int slotCount)
{
    // The 1 passed here is the count of leading entries ahead of the sequence entries: "Feste
    // Farbe" stays at index 0. slotCount sets how many "Sequenz" entries follow.
    reshapeSequenceList(RG_Mode, 1, slotCount);
}
