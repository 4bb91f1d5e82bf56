/*
 * Builds a three-step guided configuration panel from one of four static table rows, placing its
 * widgets at fixed coordinates. Step 1 gets one button. Step 2 gets either a spin edit or an
 * editable list, plus a transfer button and, for the oscillator row only, two arrow buttons. Step
 * 3 gets store and cancel. The panel starts idle, with only step 1 usable. ConfigProcedure reads
 * the value control and switches the enabling through friend access. The pin-list calls do nothing
 * on spin-edit panels.
 */
#include "panels/ConfigProcedurePanel.h"

#include "widgets/FlatButton.h"
#include "widgets/ListTail.h"
#include "widgets/Placement.h"
#include "widgets/SpinEdit.h"
#include "widgets/StandardIcons.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QStyle>

const QList<ConfigPanelDef>& configPanelDefs()
{
    // The table is a function-local static built on the first call. It outlives every panel that
    // keeps a reference to its row. Each row initialises ConfigPanelDef by position: in the
    // brightness row, 1, 100, 100 and "%" are the minimum, maximum, start and unit.
    static const QList<ConfigPanelDef> defs = {
        {"PA_OSC", {"BB_Osc_Kal", "Osc. Kalibriermodus setzen"}, "CSE_OSCCAL", "OSCCAL:", false, 0, 255, 146,
         nullptr, {"BB_OSC_Setzen", "Übertragen"}, true, {"BT_Osc_Speichern", "Speichern"},
         {"BT_Osc_Abbruch", "Abbruch"}},
        {"PA_Adresse", {"BB_Adresse", "Adressierungsmodus setzen"}, "CSE_Adr", "Adresse:", false, 0, 6, 0, nullptr,
         {"BB_Adr_Setzen", "Übertragen"}, false, {"BB_Adr_Speichern", "Speichern"}, {"BB_Adr_Abbruch", "Abbruch"}},
        {"PA_Helligkeit", {"BB_Helligkeit", "Helligkeitsmodus setzen"}, "CSE_Hell", "Helligkeit:", false, 1, 100,
         100, "%", {"BB_Hell_Setzen", "Übertragen"}, false, {"BB_Hell_Speichern", "Speichern"},
         {"BB_Hell_Abbruch", "Abbruch"}},
        {"PA_MF_Pin", {"BB_MF_Pin", "MF-Pin Modus setzen"}, "CB_MF_Pin", "Modus:", true, 0, 0, 0, nullptr,
         {"BB_MF_Pin_Setzen", "Übertragen"}, false, {"BB_MF_Pin_Speichern", "Speichern"},
         {"BB_MF_Pin_Abbruch", "Abbruch"}},
    };
    return defs;
}

namespace {
// Keeps a label's enabling equal to its button's, so a disabled caption-less button and its
// label both look disabled.
class EnablingFollower : public QObject {
public:
    // Parenting the follower to the label ties its lifetime to the label. The first setEnabled
    // copies the button's current state, since no change event has arrived yet.
    EnablingFollower(QWidget* button, QWidget* label) : QObject(label), m_label(label)
    {
        label->setEnabled(button->isEnabled());
        button->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // EnabledChange is delivered after the state has changed, so isEnabled already gives the
        // new value. Returning false leaves the event to the button as usual.
        if (event->type() == QEvent::EnabledChange)
            m_label->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
        return false;
    }

private:
    QWidget* m_label;
};

TFlatButton* button(QWidget* parent, const ConfigPanelDef::Button& b, QRect geometry)
{
    return TFlatButton::place(parent, b.name, QString::fromUtf8(b.caption), geometry);
}
} // namespace

ConfigProcedurePanel::ConfigProcedurePanel(const ConfigPanelDef& def, QWidget* parent) : QWidget(parent), m_def(def)
{
    setObjectName(QString::fromLatin1(def.panelName));

    placeLabel(this, QStringLiteral("1."), 6, 10, true);
    step1Button = button(this, def.step1, {24, 6, 220, 25});

    placeLabel(this, QStringLiteral("2."), 6, 46, true);
    QLabel* valueLabel = placeLabel(this, QString::fromUtf8(def.valueLabel), 24, 42);
    QWidget* valueControl;
    // Exactly one of valueList and valueSpin is created and the other stays null.
    // ConfigProcedure::value and setPinExtras tell the two kinds of panel apart by that.
    if (def.isList) {
        valueList = new QComboBox(this);
        valueList->setEditable(true);
        // Typing into the field never adds an entry: the list positions are what the module knows.
        valueList->setInsertPolicy(QComboBox::NoInsert);
        // An entry's position is the value the transfer sends. setPinExtras later keeps the first
        // two entries and rebuilds the rest.
        valueList->addItems({QStringLiteral("nix"), QStringLiteral("9846,15Hz"), QStringLiteral("RC5 Error"),
                             QStringLiteral("RC5 Filter Output"), QStringLiteral("Master Sync Output"),
                             QStringLiteral("Slave Sync Input")});
        valueList->setGeometry(24, 58, 150, 22);
        valueControl = valueList;
    } else {
        valueSpin = new TCSpinEdit(def.minimum, def.maximum, def.start, this);
        valueSpin->setGeometry(24, 58, 70, 22);
        valueControl = valueSpin;
        if (def.unit)
            placeLabel(this, QString::fromUtf8(def.unit), 98, 62);
    }
    valueControl->setObjectName(QString::fromLatin1(def.valueName));
    // The label's text doubles as the control's accessible name, and the buddy link lets the
    // label's mnemonic focus the control.
    valueControl->setAccessibleName(valueLabel->text());
    valueLabel->setBuddy(valueControl);
    transferButton = button(this, def.transfer, {182, 57, 110, 25});

    // Without this flag both arrow pointers stay null and modeButtons leaves them out.
    if (def.frequencyButtons) {
        frequencyUp = button(this, {"BT_Osc_Freq_P", ""}, {24, 90, 25, 23});
        frequencyUp->setIcon(sharedStandardIcon(style(), QStyle::SP_ArrowUp));
        frequencyUp->setAccessibleName(QStringLiteral("Frequenz erhöhen"));
        QLabel* upLabel = placeLabel(this, QStringLiteral("Frequenz erhöhen"), 54, 94);
        upLabel->setBuddy(frequencyUp);
        // The arrow buttons have no caption, so their side labels must dim with them to show the
        // state.
        new EnablingFollower(frequencyUp, upLabel);
        frequencyDown = button(this, {"BT_Osc_Freq_M", ""}, {24, 116, 25, 23});
        frequencyDown->setIcon(sharedStandardIcon(style(), QStyle::SP_ArrowDown));
        frequencyDown->setAccessibleName(QStringLiteral("Frequenz verringern"));
        QLabel* downLabel = placeLabel(this, QStringLiteral("Frequenz verringern"), 54, 120);
        downLabel->setBuddy(frequencyDown);
        new EnablingFollower(frequencyDown, downLabel);
    }

    placeLabel(this, QStringLiteral("3."), 6, 162, true);
    storeButton = button(this, def.store, {24, 158, 100, 25});
    placeLabel(this, QStringLiteral("oder"), 134, 163);
    cancelButton = button(this, def.cancel, {168, 158, 100, 25});

    // The panel starts idle: all buttons of steps 2 and 3 are disabled until step 1 is clicked.
    for (TFlatButton* b : modeButtons())
        b->setEnabled(false);
}

QList<TFlatButton*> ConfigProcedurePanel::modeButtons() const
{
    QList<TFlatButton*> list;
    // The constructor creates both arrow buttons or neither, so testing one of them covers the
    // pair.
    if (frequencyUp)
        list << frequencyUp << frequencyDown;
    list << transferButton << storeButton << cancelButton;
    return list;
}

void ConfigProcedurePanel::setPinExtras(const QStringList& extras)
{
    // "nix" and "9846,15Hz" stay in every variant.
    if (valueList)
        reshapeListTail(valueList, 2, extras);
}

void ConfigProcedurePanel::selectFirstEntry()
{
    // On an editable list, selecting an index also puts that entry's text in the edit field. This
    // clears any typed-over text, so value() sees a match again.
    if (valueList)
        valueList->setCurrentIndex(0);
}
