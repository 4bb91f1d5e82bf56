/*
 * Shows every emulated module as two grid rows and keeps them in step with ModuleEmulator.
 * moduleChanged only marks a module; a zero-delay single shot then refreshes each marked row once
 * per turn of the event loop. refresh rewrites the labels, slot bars and checksum states from the
 * module's state and ends in animate. animate sets each LED to the colour pointNow gives and runs
 * the frame timer only while some module plays.
 */
#include "modules/ModulesView.h"

#include "emulator/ModuleEmulator.h"
#include "emulator/ModuleText.h"
#include "widgets/RgbLed.h"
#include "widgets/RgbLedBar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace emulator;

namespace {

constexpr int BarSamples = 64;   // entries of a slot's colour bar, spread over one pass
constexpr int InfoWidth = 250;   // name, mark and mode beside the LED

// Only the low byte of each component is kept, so a component of 256 gives 0.
QColor colour(const Rgb& c)
{
    return QColor(c.red & 0xFF, c.green & 0xFF, c.blue & 0xFF);
}

// With no sequence the bar is cleared and repainted. Otherwise 64 ticks from 0 to tsEnd are
// sampled, both ends included: for tsEnd 630, entry 1 is tick 10 and entry 63 is tick 630. The
// product is taken in 64 bits so a large tsEnd times 63 cannot overflow, and a negative tsEnd
// counts as 0.
void fillBar(TRGB_LED_Balken* bar, const ReceivedSequence* s)
{
    if (!s) {
        bar->SetView(0);
        bar->Repaint();
        return;
    }
    const int last = std::max(0, s->tsEnd);
    for (int i = 0; i < BarSamples; ++i) {
        const auto tick = std::uint32_t(std::int64_t(last) * i / (BarSamples - 1));
        const Rgb c = colourAt(*s, tick);
        bar->SetBufferR(i, c.red);
        bar->SetBufferG(i, c.green);
        bar->SetBufferB(i, c.blue);
    }
    bar->SetView(0);
    bar->SetView(BarSamples);
}

// Appended to the mode text; in the byte phase it shows received bytes over expected bytes, such
// as 12/40, and Idle adds nothing.
QString uploadPhaseText(const ModuleState& m)
{
    switch (m.upload.phase) {
    case UploadPhase::Bytes:
        return QStringLiteral(" – Übertragung %1/%2").arg(m.upload.bytes.size()).arg(m.upload.expectedBytes);
    case UploadPhase::Checksum:
        return QStringLiteral(" – wartet auf Prüfsumme");
    case UploadPhase::AwaitingCommit:
        return QStringLiteral(" – wartet auf Festlegen");
    case UploadPhase::Idle:
        break;
    }
    return QString();
}

} // namespace

// Row 0 holds the headings, and module i takes rows 1 + 2i and 2 + 2i (module 2: rows 5 and 6).
// The LED sits in column 0, its info in columns 1 and 2, and slot s in column 3 + s.
ModulesView::ModulesView(ModuleEmulator& modules, QWidget* parent)
    : QWidget(parent)
    , m_modules(modules)
{
    setObjectName(QStringLiteral("ModulesView"));
    auto* layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("LB_ModuleHerkunft"));
    m_heading->setWordWrap(true);
    layout->addWidget(m_heading);
    m_useVirtual = new QCheckBox(QStringLiteral("Virtuellen Sender verwenden"), this);
    m_useVirtual->setObjectName(QStringLiteral("CB_VirtuellerSender"));
    // Hidden until offerVirtualTransmitter shows it.
    m_useVirtual->hide();
    connect(m_useVirtual, &QCheckBox::toggled, this, &ModulesView::virtualTransmitterRequested);
    layout->addWidget(m_useVirtual);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel(QStringLiteral("Modul"), this), 0, 0, 1, 3);
    for (int s = 0; s < MaxSlots; ++s) {
        auto* head = new QLabel(QStringLiteral("Seq. %1").arg(s + 1), this);
        head->setAlignment(Qt::AlignCenter);
        grid->addWidget(head, 0, 3 + s);
    }
    for (int i = 0; i < ModuleCount; ++i) {
        Row& row = m_rows[std::size_t(i)];
        const int r = 1 + 2 * i;
        row.led = new TRGB_LED(this);
        row.led->setObjectName(QStringLiteral("LED_Modul%1").arg(i));
        row.led->setFixedSize(28, 28);
        row.led->SetLEDColor(Qt::black);
        grid->addWidget(row.led, r, 0, 2, 1);
        // Name and warning mark above the mode, in one cell beside the LED.
        auto* info = new QWidget(this);
        auto* infoLayout = new QGridLayout(info);
        infoLayout->setContentsMargins(0, 0, 0, 0);
        infoLayout->setSpacing(0);
        row.name = new QLabel(info);
        infoLayout->addWidget(row.name, 0, 0);
        row.warning = new QLabel(QStringLiteral("⚠"), info);
        row.warning->setObjectName(QStringLiteral("LB_Warnung%1").arg(i));
        row.warning->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
        infoLayout->addWidget(row.warning, 0, 1, Qt::AlignLeft);
        infoLayout->setColumnStretch(1, 1);
        row.mode = new QLabel(info);
        row.mode->setObjectName(QStringLiteral("LB_Modus%1").arg(i));
        infoLayout->addWidget(row.mode, 1, 0, 1, 2);
        info->setMinimumWidth(InfoWidth);
        grid->addWidget(info, r, 1, 2, 2);
        for (int s = 0; s < MaxSlots; ++s) {
            SlotCell& cell = row.cells[std::size_t(s)];
            cell.bar = new TRGB_LED_Balken(this);
            cell.bar->setObjectName(QStringLiteral("Balken_Modul%1_Seq%2").arg(i).arg(s + 1));
            cell.bar->setFixedSize(56, 12);
            // 64 entries, the number fillBar writes.
            cell.bar->SetBufferSize(BarSamples);
            grid->addWidget(cell.bar, r, 3 + s);
            cell.state = new QLabel(this);
            cell.state->setAlignment(Qt::AlignCenter);
            grid->addWidget(cell.state, r + 1, 3 + s);
        }
    }
    layout->addLayout(grid);
    layout->addStretch(1);

    m_timer = new QTimer(this);
    m_timer->setInterval(FrameIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &ModulesView::animate);
    connect(&m_modules, &ModuleEmulator::moduleChanged, this, &ModulesView::markChanged);
    // refreshAll fills every row and, through animate, sets the LEDs and the timer.
    refreshAll();
}

void ModulesView::offerVirtualTransmitter(bool offered, bool checked)
{
    m_useVirtual->setVisible(offered);
    // The blocker keeps setChecked from emitting virtualTransmitterRequested, which would call the
    // dock's switch again.
    const QSignalBlocker quiet(m_useVirtual);
    m_useVirtual->setChecked(checked);
    showHeading();
}

void ModulesView::showHeading()
{
    m_heading->setText(m_modules.confirmed()
                           ? QStringLiteral("Nachgebildete Module am virtuellen Sender")
                           : QStringLiteral("Was an die Module gesendet wurde – gesendet, nicht bestätigt"));
}

// Out-of-range modules are ignored. m_refreshQueued keeps at most one single shot pending: three
// changes of module 1 and one of module 4 in one turn give one refresh of each.
void ModulesView::markChanged(int module)
{
    if (module < 0 || module >= ModuleCount)
        return;
    m_changed[std::size_t(module)] = true;
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        for (int i = 0; i < ModuleCount; ++i)
            if (std::exchange(m_changed[std::size_t(i)], false))
                refresh(i);
    });
}

void ModulesView::refreshAll()
{
    for (int i = 0; i < ModuleCount; ++i)
        refresh(i);
}

void ModulesView::refresh(int index)
{
    if (index < 0 || index >= ModuleCount)
        return;
    // The heading is rewritten on each refresh, so it follows confirmed() whenever a module
    // changes.
    showHeading();
    const ModuleState& m = m_modules.module(index);
    Row& row = m_rows[std::size_t(index)];
    row.name->setText(QStringLiteral("Modul %1 (Adr. %2)").arg(index).arg(m.address));
    QString mode = modeText(m.mode);
    if (m.playback.active && m.playback.source == 0)
        mode = QStringLiteral("Übertragene Sequenz");
    row.mode->setText(mode + uploadPhaseText(m));
    // Problems appear one per line in the tooltip; an empty list clears it.
    row.mode->setToolTip(m.problems.isEmpty() ? QString() : m.problems.join(QLatin1Char('\n')));
    row.warning->setVisible(m.lastVerdict == UploadVerdict::Failed);
    row.warning->setToolTip(m.lastVerdictText);
    for (int s = 0; s < MaxSlots; ++s) {
        SlotCell& cell = row.cells[std::size_t(s)];
        // Slots at or past slotCount are hidden, but they are still filled from sequenceSlots.
        const bool exists = s < m.slotCount();
        cell.bar->setVisible(exists);
        cell.state->setVisible(exists);
        const auto& held = m.sequenceSlots[std::size_t(s)];
        fillBar(cell.bar, held ? &*held : nullptr);
        if (!held) {
            cell.state->setText(QStringLiteral("leer"));
            cell.state->setStyleSheet(QString());
            cell.state->setToolTip(QString());
        } else {
            // The mark follows checksumMatches and the red colour follows good(), so the two are
            // set by separate tests.
            cell.state->setText(held->checksumMatches() ? QStringLiteral("✓ 0x%1").arg(hexByte(held->checksumReceived))
                                                        : QStringLiteral("✗ 0x%1").arg(hexByte(held->checksumReceived)));
            cell.state->setStyleSheet(held->good() ? QString() : QStringLiteral("color: #c00000;"));
            cell.state->setToolTip(sequenceText(*held));
        }
    }
    row.led->setToolTip(moduleLine(m_modules, index));
    // Calling animate here updates the LED at once and starts the timer if a playback has begun.
    animate();
}

void ModulesView::animate()
{
    bool playing = false;
    for (int i = 0; i < ModuleCount; ++i) {
        const PlaybackPoint p = m_modules.pointNow(i);
        m_rows[std::size_t(i)].led->SetLEDColor(colour(p.colour));
        playing = playing || p.playing;
    }
    // The timer is started only when it is idle, so a running timer keeps its rhythm. Once no
    // module plays it stops, and a later refresh restarts it.
    if (playing && !m_timer->isActive())
        m_timer->start();
    else if (!playing)
        m_timer->stop();
}
