#include "editor/SequenceEditor.h"

#include "sequence/GridRules.h"
#include "sequence/HeaderValues.h"
#include "document/SequenceDocument.h"
#include "document/TimeDisplay.h"
#include "editor/SpeedSpinEdit.h"
#include "editor/SpinBinding.h"
#include "sequence/SequenceGridModel.h"
#include "editor/SequenceGridView.h"
#include "sequence/SequenceTable.h"
#include "sequence/StepEdits.h"
#include "sequence/TimeColumn.h"
#include "widgets/FlatButton.h"
#include "document/Prompts.h"
#include "widgets/Placement.h"
#include "widgets/SpinEdit.h"
#include "widgets/StandardIcons.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

namespace {
constexpr int GridTop = 88;
} // namespace

SequenceEditor::SequenceEditor(SequenceDocument& document, TimeDisplay& timeDisplay, QWidget* parent)
    : QWidget(parent), m_document(document), m_timeDisplay(timeDisplay), m_model(document.grid())
{
    setObjectName(QStringLiteral("SequenceEditorArea"));
    // The header fields hold the ranges the command-line upload holds them to as well.
    using namespace HeaderRange;

    placeLabel(this, QStringLiteral("Zeit Anzeigeformat:"), 8, 6);
    RB_Absolut = new QRadioButton(QStringLiteral("absolut"), this);
    RB_Absolut->setObjectName(QStringLiteral("RB_Absolut"));
    RB_Absolut->setGeometry(8, 24, 70, 18);
    RB_Relativ = new QRadioButton(QStringLiteral("relativ"), this);
    RB_Relativ->setObjectName(QStringLiteral("RB_Relativ"));
    RB_Relativ->setGeometry(80, 24, 70, 18);

    QLabel* speedLabel = placeLabel(this, QStringLiteral("Intervall:"), 144, 6);
    Speed_CSpinEdit = new SpeedSpinEdit(SpeedMin, SpeedMax, 10, this);
    Speed_CSpinEdit->setObjectName(QStringLiteral("Speed_CSpinEdit"));
    Speed_CSpinEdit->setGeometry(228, 2, 46, 22);
    speedLabel->setBuddy(Speed_CSpinEdit);
    Speed_CSpinEdit->setAccessibleName(speedLabel->text());
    Speed_CSpinEdit->setSingleStep(2);
    placeLabel(this, QStringLiteral("ms"), 278, 6);
    LB_Intervall_real = new QLabel(QStringLiteral("10.000ms"), this);
    LB_Intervall_real->setObjectName(QStringLiteral("LB_Intervall_real"));
    LB_Intervall_real->setGeometry(150, 48, 60, 16);
    LB_Intervall_real->hide();

    QLabel* repeatLabel = placeLabel(this, QStringLiteral("Wiederholungen:"), 144, 30);
    CSE_PlayMode = TCSpinEdit::place(this, "CSE_PlayMode", RepeatMin, RepeatMax, 0, {228, 27, 46, 22}, repeatLabel);
    // Ends a few pixels inside the window's right edge.
    placeLabel(this, QStringLiteral("0=Endlos"), 278, 31);

    placeLabel(this, QStringLiteral("ENDE=65536"), 8, 62);

    // Rotation buttons above the colour columns; the Tag is the grid column.
    const struct {
        const char* name;
        int windowX;
        int tag;
        bool up;
        const char* spoken;   // for screen readers: the button has no caption
    } arrows[] = {{"BT_Red_Up", 924, 3, true, "Rot nach oben rotieren"},
                  {"BT_Red_Down", 942, 3, false, "Rot nach unten rotieren"},
                  {"BT_Green_Up", 966, 4, true, "Grün nach oben rotieren"},
                  {"BT_Green_Down", 984, 4, false, "Grün nach unten rotieren"},
                  {"BT_Blue_Up", 1008, 5, true, "Blau nach oben rotieren"},
                  {"BT_Blue_Down", 1026, 5, false, "Blau nach unten rotieren"}};
    TFlatButton* buttons[6];
    for (int i = 0; i < 6; ++i) {
        // No caption: an arrow glyph only.
        auto* b = new TFlatButton(QString(), this);
        b->setIcon(sharedStandardIcon(style(), arrows[i].up ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
        b->setObjectName(QString::fromLatin1(arrows[i].name));
        b->Tag = arrows[i].tag;
        b->setGeometry(arrows[i].windowX - DesignLeft, 58, 17, 22);
        b->setAccessibleName(QString::fromUtf8(arrows[i].spoken));
        buttons[i] = b;
    }
    BT_Red_Up = buttons[0];
    BT_Red_Down = buttons[1];
    BT_Green_Up = buttons[2];
    BT_Green_Down = buttons[3];
    BT_Blue_Up = buttons[4];
    BT_Blue_Down = buttons[5];

    Sequenz_StringGrid = new SequenceGridView(m_model, m_document.gridItemModel(), this);
    Sequenz_StringGrid->setGeometry(8, GridTop, 310, 630);

    QLabel* countLabel = placeLabel(this, QStringLiteral("Tab.-Größe:"), 8, 700);
    Count_CSpinEdit = TCSpinEdit::place(this, "Count_CSpinEdit", CountMin, StorageSteps, 1, {8, 716, 50, 22}, countLabel);
    QLabel* endLabel = placeLabel(this, QStringLiteral("max. Zeit:"), 60, 700);
    TSEnd_CSpinEdit = TCSpinEdit::place(this, "TSEnd_CSpinEdit", TsEndMin, TsEndMax, 0, {60, 716, 60, 22}, endLabel);
    for (QWidget* w : std::initializer_list<QWidget*>{countLabel, Count_CSpinEdit, endLabel, TSEnd_CSpinEdit}) {
        w->setEnabled(false);
        w->hide();
    }

    // The buttons show the time display mode and set it; a new mode rewrites the clock column.
    (m_timeDisplay.relative() ? RB_Relativ : RB_Absolut)->setChecked(true);
    for (QRadioButton* b : {RB_Absolut, RB_Relativ})
        connect(b, &QRadioButton::toggled, this, [this, b](bool checked) {
            if (checked)
                m_timeDisplay.setMode(b == RB_Relativ ? TimeDisplay::Mode::Relative : TimeDisplay::Mode::Absolute);
        });
    connect(&m_timeDisplay, &TimeDisplay::modeChanged, this, [this](TimeDisplay::Mode mode) {
        (mode == TimeDisplay::Mode::Relative ? RB_Relativ : RB_Absolut)->setChecked(true);
        RG_ZeitClick();
    });
    // The fields show the document's values and take the user's into it; the handlers
    // follow the document, so they see every change, whoever made it.
    bindSpinEdit(Speed_CSpinEdit, &m_document, &SequenceDocument::speedChanged, &SequenceDocument::setSpeed);
    bindSpinEdit(CSE_PlayMode, &m_document, &SequenceDocument::repeatChanged, &SequenceDocument::setRepeat);
    showInSpinEdit(Count_CSpinEdit, &m_document, &SequenceDocument::countChanged);
    showInSpinEdit(TSEnd_CSpinEdit, &m_document, &SequenceDocument::tsEndChanged);
    Count_CSpinEdit->setMaximum(m_document.maxSteps());
    Count_CSpinEdit->setValue(m_document.count());
    TSEnd_CSpinEdit->setValue(m_document.tsEnd());
    // Count's field holds at most MaxSteps, and shows the Count the document reads under it
    // (the document, not the field's text, keeps what a larger MaxSteps reads again).
    connect(&m_document, &SequenceDocument::variantChanged, this, [this] {
        Count_CSpinEdit->setMaximum(m_document.maxSteps());
        Count_CSpinEdit->setValue(m_document.count());
    });
    connect(&m_document, &SequenceDocument::speedChanged, this, &SequenceEditor::Speed_CSpinEditChange);
    connect(&m_document, &SequenceDocument::repeatChanged, this, &SequenceEditor::Speed_CSpinEditChange);
    for (TFlatButton* b : {BT_Red_Down, BT_Green_Down, BT_Blue_Down})
        connect(b, &QPushButton::clicked, this, [this, b] { BT_Red_DownClick(b); });
    for (TFlatButton* b : {BT_Red_Up, BT_Green_Up, BT_Blue_Up})
        connect(b, &QPushButton::clicked, this, [this, b] { BT_Red_UpClick(b); });
    connect(&m_model, &SequenceGridModel::cellEdited, this, &SequenceEditor::Sequenz_StringGridSetEditText);
    connect(Sequenz_StringGrid, &SequenceGridView::cellSelected, this, &SequenceEditor::Sequenz_StringGridClick);

    // Where a cell's edit ends: another cell becomes current, or the editor closes (Enter,
    // Escape, the focus going to another control; a message box of the check leaves it open).
    connect(Sequenz_StringGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        emit cellEditEnded();
        emit currentCellChanged();
    });
    connect(Sequenz_StringGrid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            &SequenceEditor::cellEditEnded);
    // Each cell editor is watched for the window's keys once it is complete (polished).
    Sequenz_StringGrid->viewport()->installEventFilter(this);
    // The header fields too: a spin box hands shortcut keys to its line edit directly.
    for (TCSpinEdit* field : {Speed_CSpinEdit, CSE_PlayMode})
        field->installEventFilter(this);
}

bool SequenceEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildPolished && watched == Sequenz_StringGrid->viewport()) {
        if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child()))
            editor->installEventFilter(this);
    } else if (event->type() == QEvent::ShortcutOverride && leftToWindow(static_cast<QKeyEvent*>(event), watched)) {
        event->ignore();   // not the field's: the shortcut goes to the window's action
        return true;
    } else if (auto* line = qobject_cast<QLineEdit*>(watched); line && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && isCellEditor(line)) {
            // One number from a spreadsheet cell comes with a line end: the cell takes the number.
            const QClipboard* clipboard = QGuiApplication::clipboard();
            const QString text = clipboard ? clipboard->text() : QString();
            if (!text.isEmpty() && text.trimmed() != text && !stepedits::holdsSeveralValues(text)) {
                line->insert(text.trimmed());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool SequenceEditor::isCellEditor(const QLineEdit* line) const
{
    return line->parentWidget() == Sequenz_StringGrid->viewport();
}

bool SequenceEditor::leftToWindow(const QKeyEvent* key, const QObject* field) const
{
    if (m_windowKeys.contains(QKeySequence(key->keyCombination())))
        return true;
    const auto* line = qobject_cast<const QLineEdit*>(field);
    if (!line || !isCellEditor(line))
        return false;
    // Steps on the clipboard are pasted as rows, as the menu does; copy and cut without a text
    // selection in the cell act on the selected rows.
    if (key->matches(QKeySequence::Paste)) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard && stepedits::holdsSeveralValues(clipboard->text());
    }
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut))
        return !line->hasSelectedText();
    return false;
}

int SequenceEditor::currentRow() const
{
    const int row = Sequenz_StringGrid->currentIndex().row();
    return row >= 1 && row <= maxSteps() ? row : 0;
}

int SequenceEditor::currentColumn() const
{
    return Sequenz_StringGrid->currentIndex().column();
}

std::pair<int, int> SequenceEditor::selectedRows() const
{
    const int current = currentRow();
    int first = current, last = current;
    for (const QItemSelectionRange& range : Sequenz_StringGrid->selectionModel()->selection()) {
        if (first == 0 || range.top() < first)
            first = range.top();
        last = std::max(last, range.bottom());
    }
    const int steps = maxSteps();
    return {std::clamp(first, 1, steps), std::clamp(last, 1, steps)};
}

QList<QPoint> SequenceEditor::selectedCells() const
{
    QList<QPoint> cells;
    const int steps = maxSteps();
    for (const QModelIndex& index : Sequenz_StringGrid->selectionModel()->selectedIndexes())
        if (index.row() >= 1 && index.row() <= steps && index.column() >= 1)
            cells << QPoint(index.column(), index.row());
    if (cells.isEmpty() && currentRow() != 0)
        cells << QPoint(currentColumn(), currentRow());
    return cells;
}

void SequenceEditor::setGridContextMenu(const QList<QAction*>& actions)
{
    Sequenz_StringGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    Sequenz_StringGrid->addActions(actions);
}

void SequenceEditor::closeCellEditor()
{
    Sequenz_StringGrid->closeCellEditor();
}

void SequenceEditor::finishEdits()
{
    closeCellEditor();
    // A header field's value follows its text at every keystroke; ending the edit shows it.
    for (TCSpinEdit* field : {Speed_CSpinEdit, CSE_PlayMode})
        if (field->hasFocus())
            field->interpretText();
}

void SequenceEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid is anchored to the top, right and bottom edges.
    Sequenz_StringGrid->setGeometry(8, GridTop, 310, qMax(40, 630 + height() - DesignHeight));
}

int SequenceEditor::maxSteps() const
{
    return m_document.maxSteps();
}

int SequenceEditor::speed() const
{
    return m_document.speed();
}

void SequenceEditor::check()
{
    emit runCheck();
}

void SequenceEditor::RG_ZeitClick()
{
    // The clock column is no part of the sequence: an edit of it alone records nothing.
    m_document.edit({}, [this](SequenceDocument::Edit& e) {
        timecolumn::refreshTimeColumn(e.grid(), maxSteps(), speed(), m_timeDisplay.relative());
    });
}

void SequenceEditor::Speed_CSpinEditChange()
{
    const int code = ticks::speedCode(speed());
    LB_Intervall_real->setText(QString::asprintf("%1.3fms", 2.0 * code));
    // The document holds Speed even: an odd value from a file never reaches this handler.
    RG_ZeitClick();
}

void SequenceEditor::Sequenz_StringGridSetEditText(int col, int row)
{
    if (col == SequenceGridModel::ColTicks) {
        m_document.edit({}, [row](SequenceDocument::Edit& e) { gridrules::limitTickCell(e.grid(), row); });
        RG_ZeitClick();
    }
    Sequenz_StringGrid->viewport()->repaint();
    check();
}

void SequenceEditor::Sequenz_StringGridClick(int col, int row)
{
    if (col == SequenceGridModel::ColClock) {
        if (!editTimeCell(row))
            return;
    } else if (col >= SequenceGridModel::ColRed && col <= SequenceGridModel::ColBlue) {
        Sequenz_StringGrid->openCellEditor(col, row);
    }
    if (col >= SequenceGridModel::ColClock)
        emit ShowStepMarker(col, row);
}

bool SequenceEditor::editTimeCell(int row)
{
    ClockTime time = timecolumn::presetFromClockText(m_model.cell(SequenceGridModel::ColClock, row));
    Sequenz_StringGrid->closeCellEditor();
    if (!m_prompts || m_prompts->editTime(time) != 1)
        return true;
    bool converted = true;
    m_document.edit({QStringLiteral("Zeit in Zeile %1").arg(row)}, [&](SequenceDocument::Edit& e) {
        SequenceGridModel& grid = e.grid();
        grid.setCell(SequenceGridModel::ColTicks, row, QString::number(timecolumn::enteredTicks(time, speed())));
        grid.setCell(SequenceGridModel::ColClock, row, timecolumn::enteredClockText(time));
        if (m_timeDisplay.relative()) {
            // On an error the rows above it are converted: they stay, as one step.
            if (const auto relative = timecolumn::relativeToTicks(grid, maxSteps(), speed()); !relative) {
                m_prompts->showException(relative.error());
                converted = false;
                return;
            }
        }
        RG_ZeitClick();
    });
    return converted;
}

void SequenceEditor::rotate(TFlatButton* sender, bool down)
{
    static const char* const colours[] = {"Rot", "Grün", "Blau"};
    const int colour = std::clamp(sender->Tag - SequenceGridModel::ColRed, 0, 2);
    const QString what = QStringLiteral("%1 nach %2 rotieren")
                             .arg(QString::fromUtf8(colours[colour]), down ? QStringLiteral("unten") : QStringLiteral("oben"));
    m_document.edit({what}, [&](SequenceDocument::Edit& e) {
        if (const auto rotated = gridrules::rotateColourColumn(e.grid(), sender->Tag, down, maxSteps()); !rotated) {
            if (m_prompts)
                m_prompts->showException(rotated.error());
            return;
        }
        check();
    });
}

void SequenceEditor::BT_Red_DownClick(TFlatButton* sender)
{
    rotate(sender, true);
}

void SequenceEditor::BT_Red_UpClick(TFlatButton* sender)
{
    rotate(sender, false);
}
