/*
 * Builds the fixed-layout side column from absolutely placed child widgets. The three variant
 * radio buttons are bound both ways to the document's variant: a newly selected button sets the
 * variant, and a variant change moves the selection. The check boxes and spin edits forward their
 * changes as this widget's own signals. The getters read the widgets directly, and the slots write
 * to them.
 */
#include "app/SideColumn.h"

#include "document/SequenceDocument.h"
#include "widgets/RgbLed.h"
#include "widgets/SpinEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

SideColumn::SideColumn(SequenceDocument& document, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SideColumn"));

    Panel6 = new QFrame(this);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setFrameShape(QFrame::StyledPanel);
    // The frame is 60 high and holds three 18-high radio buttons at y 2, 21 and 40.
    Panel6->setGeometry(0, 4, 95, 60);
    // Every button is a child of Panel6, so Qt's auto-exclusive radio buttons form a single group
    // there.
    auto radio = [this](const char* name, const QString& caption, int y) {
        auto* b = new QRadioButton(caption, Panel6);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(3, y, 90, 18);
        return b;
    };
    // By ModuleVariant, the value a sequence file keeps in "Modul".
    m_variantButtons = {radio("RB_ATtiny85", QStringLiteral("ATtin85"), 2),
                        radio("RB_ATtiny45", QStringLiteral("ATtin45"), 21),
                        radio("RB_ATtiny45_S", QStringLiteral("ATtin45 (MS)"), 40)};
    // The initial selection indexes the array by the variant's value, which assumes that values 0,
    // 1 and 2 follow the button order.
    m_variantButtons[std::size_t(document.variant())]->setChecked(true);
    // Each handler captures its own index i by value and turns it back into a ModuleVariant.
    for (std::size_t i = 0; i < m_variantButtons.size(); ++i)
        // toggled(true) comes only when a button becomes selected (the previous one is
        // already cleared then); clicking the selected button again raises nothing.
        connect(m_variantButtons[i], &QRadioButton::toggled, &document, [&document, i](bool checked) {
            if (checked)
                document.setVariant(static_cast<ModuleVariant>(i));
        });
    // Changes from elsewhere, such as loading a file or restoring a snapshot, move the selection
    // here.
    connect(&document, &SequenceDocument::variantChanged, this,
            [this](ModuleVariant v) { m_variantButtons[std::size_t(v)]->setChecked(true); });

    Senden_CheckBox = new QCheckBox(QStringLiteral("Senden"), this);
    Senden_CheckBox->setObjectName(QStringLiteral("Senden_CheckBox"));
    Senden_CheckBox->setGeometry(2, 70, 80, 18);

    CB_Simulation = new QCheckBox(QStringLiteral("Simulation"), this);
    CB_Simulation->setObjectName(QStringLiteral("CB_Simulation"));
    CB_Simulation->setGeometry(2, 90, 80, 18);

    auto* intervalLabel = new QLabel(QStringLiteral("Intervall (ms):"), this);
    intervalLabel->setGeometry(2, 112, 80, 16);
    // This is the simulation interval, limited to 5..1000, in the same argument order that gives
    // the zoom field its 1..6554.
    CSpinEdit2 = new TCSpinEdit(5, 1000, 100, this);
    CSpinEdit2->setObjectName(QStringLiteral("CSpinEdit2"));
    CSpinEdit2->setGeometry(2, 128, 70, 22);
    // The label's text is also the spin edit's accessible name, so assistive tools can name the
    // field.
    intervalLabel->setBuddy(CSpinEdit2);
    CSpinEdit2->setAccessibleName(intervalLabel->text());

    CursorPos_Edit = new QLineEdit(QStringLiteral("0"), this);
    CursorPos_Edit->setObjectName(QStringLiteral("CursorPos_Edit"));
    CursorPos_Edit->setGeometry(2, 158, 70, 21);
    // The field has no visible label, so only the accessible name says what it shows.
    CursorPos_Edit->setAccessibleName(QStringLiteral("Cursor (Ticks)"));

    RGB_LED = new TRGB_LED(this);
    RGB_LED->setObjectName(QStringLiteral("RGB_LED"));
    RGB_LED->setGeometry(2, 190, 69, 49);

    // The zoom field is hidden and has no geometry, but it still holds the value for zoom() and
    // setZoom().
    CSpinEdit1 = new TCSpinEdit(1, 6554, 300, this);
    CSpinEdit1->setObjectName(QStringLiteral("CSpinEdit1"));
    CSpinEdit1->setAccessibleName(QStringLiteral("Zoom"));
    CSpinEdit1->hide();

    // The fixed size keeps the column at its design size inside the window's fixed layout.
    setFixedSize(96, 256);

    connect(Senden_CheckBox, &QCheckBox::toggled, this, &SideColumn::liveSendingChanged);
    connect(CB_Simulation, &QCheckBox::toggled, this, &SideColumn::simulationChanged);
    // valueChanged also fires on programmatic setValue, so setZoom reports zoomChanged as well.
    connect(CSpinEdit2, &QSpinBox::valueChanged, this, &SideColumn::simulationIntervalChanged);
    connect(CSpinEdit1, &QSpinBox::valueChanged, this, &SideColumn::zoomChanged);
}

bool SideColumn::liveSending() const
{
    return Senden_CheckBox->isChecked();
}

bool SideColumn::simulationRunning() const
{
    return CB_Simulation->isChecked();
}

int SideColumn::simulationInterval() const
{
    return CSpinEdit2->value();
}

int SideColumn::zoom() const
{
    return CSpinEdit1->value();
}

void SideColumn::stopSimulation()
{
    // Clearing a checked box emits toggled(false), which reaches simulationChanged just as a click
    // does.
    CB_Simulation->setChecked(false);
}

void SideColumn::showColour(const QColor& colour)
{
    RGB_LED->SetLEDColor(colour);
}

void SideColumn::showCursorTick(int tick)
{
    CursorPos_Edit->setText(QString::number(tick));
}

void SideColumn::setZoom(int zoom)
{
    CSpinEdit1->setValue(zoom);
}
