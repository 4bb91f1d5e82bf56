/*
 * Builds the "Sequenz" tab at fixed pixel positions (steps 1 to 3, the LED percentages and the
 * pacing values) and binds part of it to a SequenceDocument. The check caption, the slot and
 * follow-up lists and the three percentage spins show the document's values and write the user's
 * changes back through its setters, with guards so the document's echo does not set a widget a
 * second time. The buttons and the two pacing spins are not bound: they are forwarded as the
 * panel's own signals, and the set* methods let the upload side drive the upload button, its
 * caption, the bar and the commit buttons.
 */
#include "editor/SequencePanel.h"

#include "sequence/HeaderValues.h"
#include "editor/ProgramComboDelegate.h"
#include "document/SequenceDocument.h"
#include "editor/SpinBinding.h"
#include "link/Transmitter.h"
#include "widgets/FlatButton.h"
#include "widgets/ListTail.h"
#include "widgets/Placement.h"
#include "widgets/SpinEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>

namespace {
// A spin edit of the panel's lower rows with its caption above it.
TCSpinEdit* spin(QWidget* parent, const char* name, const QString& caption, int min, int max, int value, int x,
                 int y)
{
    // The caption sits at (x, y) and the 54 × 22 box 16 px below it; for example, the red spin at
    // (6, 168) gets its box at (6, 184).
    return TCSpinEdit::place(parent, name, min, max, value, {x, y + 16, 54, 22}, placeLabel(parent, caption, x, y));
}

// One-based captions, so a count of 9 gives "Sequenz 1" through "Sequenz 9"; a count of 0 or less
// gives an empty list.
QStringList sequenceItems(int count)
{
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items << QStringLiteral("Sequenz %1").arg(i);
    return items;
}
} // namespace

SequencePanel::SequencePanel(SequenceDocument& document, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PA_Sequenz"));

    placeLabel(this, QStringLiteral("1."), 6, 9, true);
    BB_SequenzPruefen = TFlatButton::place(this, "BB_SequenzPruefen",
                                           QStringLiteral("Prüfen / Übernehmen"), {22, 4, 322, 25});

    QLabel* slotLabel = placeLabel(this, QStringLiteral("Sequenz Speicherplatz:"), 22, 34);
    CB_SequenzProgNummer = new QComboBox(this);
    CB_SequenzProgNummer->setObjectName(QStringLiteral("CB_SequenzProgNummer"));
    CB_SequenzProgNummer->addItems(sequenceItems(9));
    CB_SequenzProgNummer->setMaxVisibleItems(9);
    ProgramComboDelegate::install(CB_SequenzProgNummer);
    CB_SequenzProgNummer->setGeometry(22, 50, 150, 22);
    CB_SequenzProgNummer->setAccessibleName(slotLabel->text());
    slotLabel->setBuddy(CB_SequenzProgNummer);

    QLabel* followLabel = placeLabel(this, QStringLiteral("Folge Sequenz:"), 190, 34);
    CB_SequenzFolgeProgNummer = new QComboBox(this);
    CB_SequenzFolgeProgNummer->setObjectName(QStringLiteral("CB_SequenzFolgeProgNummer"));
    // The two fixed entries come first, so index 2 is "Sequenz 1" and the list holds 11 items,
    // which is why 11 stay visible.
    CB_SequenzFolgeProgNummer->addItems(QStringList{QStringLiteral("keine"), QStringLiteral("Feste Farbe")} +
                                        sequenceItems(9));
    CB_SequenzFolgeProgNummer->setMaxVisibleItems(11);
    ProgramComboDelegate::install(CB_SequenzFolgeProgNummer);
    CB_SequenzFolgeProgNummer->setGeometry(190, 50, 154, 22);
    CB_SequenzFolgeProgNummer->setAccessibleName(followLabel->text());
    followLabel->setBuddy(CB_SequenzFolgeProgNummer);

    placeLabel(this, QStringLiteral("2."), 6, 84, true);
    BB_SequenzSenden = TFlatButton::place(this, "BB_SequenzSenden", QStringLiteral("Übertragen"), {22, 79, 170, 25});
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 194);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(198, 83, 146, 17);

    placeLabel(this, QStringLiteral("3."), 6, 117, true);
    BB_SequenzAbspielen = TFlatButton::place(this, "BB_SequenzAbspielen",
                                             QStringLiteral("Abspielen"), {22, 112, 84, 25});
    placeLabel(this, QStringLiteral("oder"), 112, 117);
    BB_SequenzSpeichern = TFlatButton::place(this, "BB_SequenzSpeichern",
                                             QStringLiteral("Speichern"), {140, 112, 84, 25});
    placeLabel(this, QStringLiteral("oder"), 230, 117);
    BB_SequenzAbbruch = TFlatButton::place(this, "BB_SequenzAbbruch", QStringLiteral("Abbruch"), {258, 112, 84, 25});
    // The step-3 buttons start disabled; only setCommitEnabled and setAbandonEnabled turn them on.
    for (TFlatButton* b : {BB_SequenzAbspielen, BB_SequenzSpeichern, BB_SequenzAbbruch})
        b->setEnabled(false);

    placeLabel(this, QStringLiteral("max. LED Aussteuerung:"), 6, 150, true);
    using HeaderRange::PercentMax, HeaderRange::PercentMin;
    Red_Pro_CSpinEdit = spin(this, "Red_Pro_CSpinEdit", QStringLiteral("Rot (%):"), PercentMin, PercentMax, 100, 6, 168);
    Green_Pro_CSpinEdit = spin(this, "Green_Pro_CSpinEdit", QStringLiteral("Grün (%):"), PercentMin, PercentMax, 100, 66, 168);
    Blue_Pro_CSpinEdit = spin(this, "Blue_Pro_CSpinEdit", QStringLiteral("Blau (%):"), PercentMin, PercentMax, 100, 126, 168);

    placeLabel(this, QStringLiteral("RC5 Übertragungsparameter:"), 190, 150, true);
    CSE_Delay = spin(this, "CSE_Delay", QStringLiteral("Wartezeit:"), 0, Transmitter::RepeatDelayMaxMs,
                     Transmitter::RepeatDelayStartMs, 190, 168);
    CSE_Repeat = spin(this, "CSE_Repeat", QStringLiteral("Wiederholungen:"), Transmitter::RepeatCountMin,
                      Transmitter::RepeatCountMax, Transmitter::RepeatCountStart, 262, 168);

    // Runs before the panel's own connections, and inside it each widget gets its starting value
    // before its change signal is connected, so filling in the document's values writes nothing
    // back into the document.
    bindToDocument(document);

    connect(BB_SequenzPruefen, &QPushButton::clicked, this, &SequencePanel::checkClicked);
    connect(BB_SequenzSenden, &QPushButton::clicked, this, &SequencePanel::uploadClicked);
    connect(BB_SequenzSpeichern, &QPushButton::clicked, this, &SequencePanel::storeClicked);
    connect(BB_SequenzAbspielen, &QPushButton::clicked, this, &SequencePanel::playClicked);
    connect(BB_SequenzAbbruch, &QPushButton::clicked, this, &SequencePanel::abandonClicked);
    // The pacing spins already hold their start values from spin(), so these signals fire only on
    // later changes.
    connect(CSE_Delay, &QSpinBox::valueChanged, this, &SequencePanel::repeatDelayChanged);
    connect(CSE_Repeat, &QSpinBox::valueChanged, this, &SequencePanel::repeatCountChanged);
}

void SequencePanel::setRepeatDelay(int ms)
{
    CSE_Delay->setValue(ms);
}

void SequencePanel::setRepeatCount(int count)
{
    CSE_Repeat->setValue(count);
}

void SequencePanel::setUploadEnabled(bool enabled)
{
    BB_SequenzSenden->setEnabled(enabled);
}

void SequencePanel::setUploadCaption(const QString& caption, bool now)
{
    BB_SequenzSenden->setText(caption);
    // repaint paints synchronously, unlike update, which would wait for an event loop that is busy
    // while the upload runs.
    if (now)
        BB_SequenzSenden->repaint();
}

void SequencePanel::setProgress(int value, bool now)
{
    ProgressBar1->setValue(value);
    if (now)
        ProgressBar1->repaint();
}

void SequencePanel::setCommitEnabled(bool enabled)
{
    for (TFlatButton* b : {BB_SequenzSpeichern, BB_SequenzAbspielen, BB_SequenzAbbruch})
        b->setEnabled(enabled);
}

void SequencePanel::setAbandonEnabled(bool enabled)
{
    BB_SequenzAbbruch->setEnabled(enabled);
}

// A list shows the document's index and takes the user's selection into it.
static void bindList(QComboBox* list, SequenceDocument* document, void (SequenceDocument::*changed)(int),
                     void (SequenceDocument::*set)(int))
{
    // Fires on any index change, including a programmatic setCurrentIndex, and passes the new
    // index to the document's setter.
    QObject::connect(list, &QComboBox::currentIndexChanged, document, [document, set](int i) { (document->*set)(i); });
    // The document's change signal comes back to the list; the guard skips a list that already
    // shows the index, so a user's pick does not bounce back into setCurrentIndex.
    QObject::connect(document, changed, list, [list](int i) {
        if (list->currentIndex() != i)
            list->setCurrentIndex(i);
    });
}

void SequencePanel::bindToDocument(SequenceDocument& document)
{
    BB_SequenzPruefen->setText(document.checkCaption());
    connect(&document, &SequenceDocument::checkCaptionChanged, BB_SequenzPruefen, &QAbstractButton::setText);
    CB_SequenzProgNummer->setCurrentIndex(document.slotIndex());
    CB_SequenzFolgeProgNummer->setCurrentIndex(document.followIndex());
    bindList(CB_SequenzProgNummer, &document, &SequenceDocument::slotIndexChanged, &SequenceDocument::setSlotIndex);
    bindList(CB_SequenzFolgeProgNummer, &document, &SequenceDocument::followIndexChanged,
             &SequenceDocument::setFollowIndex);
    // Channels 0, 1 and 2 are red, green and blue, matching percent().
    for (int c = 0; c < 3; ++c) {
        TCSpinEdit* spin = percent(c);
        spin->setValue(document.percent(c));
        // With the document as the context object, Qt drops this connection when the document is
        // destroyed, so the lambda's reference is never used afterwards.
        connect(spin, &QSpinBox::valueChanged, &document, [&document, c](int v) { document.setPercent(c, v); });
    }
    // Same guard as the lists: a value the spin just sent to the document is not set on it again.
    connect(&document, &SequenceDocument::percentChanged, this, [this](int channel, int v) {
        if (percent(channel)->value() != v)
            percent(channel)->setValue(v);
    });
}

TCSpinEdit* SequencePanel::percent(int channel) const
{
    // Any channel other than 0 or 1 falls through to the blue spin.
    return channel == 0 ? Red_Pro_CSpinEdit : channel == 1 ? Green_Pro_CSpinEdit : Blue_Pro_CSpinEdit;
}

void SequencePanel::setSequenceSlots(int slotCount)
{
    // The slot list takes its sequence items from index 0.
    reshapeSequenceList(CB_SequenzProgNummer, 0, slotCount);
    // Behind "keine" and "Feste Farbe".
    reshapeSequenceList(CB_SequenzFolgeProgNummer, 2, slotCount);
}
