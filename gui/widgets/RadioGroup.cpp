#include "widgets/RadioGroup.h"

#include <QGridLayout>
#include <QProxyStyle>
#include <QRadioButton>

// The application's style with the radio indicator no taller than a row of the group allows,
// so that the circles of two rows in a low group neither overlap nor get cut.
class RadioIndicatorStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int size = QProxyStyle::pixelMetric(metric, option, widget);
        if ((metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight) && m_limit > 0)
            return qMin(size, m_limit);
        return size;
    }
    void setLimit(int limit) { m_limit = limit; }
    int naturalIndicator() const { return QProxyStyle::pixelMetric(PM_ExclusiveIndicatorHeight); }

private:
    int m_limit = 0;
};

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), m_layout(new QGridLayout(this)), m_style(new RadioIndicatorStyle),
      m_columns(qMax(1, columns))
{
    m_style->setParent(this);
    m_layout->setContentsMargins(6, 2, 4, 2);
    m_layout->setHorizontalSpacing(4);
    m_layout->setVerticalSpacing(0);
    m_group.setExclusive(true);
    for (const QString& text : items)
        appendItem(text);
    // Items carry the group's name and their position; the name is usually set after construction.
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        for (int i = 0; i < count(); ++i)
            m_buttons[i]->setObjectName(name + QStringLiteral("_%1").arg(i));
    });
    connect(&m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && id != m_index) {
            m_index = id;
            emit itemIndexChanged(id);
        }
    });
}

int TRadioGroup::ItemIndex() const { return m_index; }

void TRadioGroup::setItemIndex(int index)
{
    if (index < -1 || index >= count() || index == m_index)
        return;
    if (index == -1) {
        m_group.setExclusive(false);
        m_buttons[m_index]->setChecked(false);
        m_group.setExclusive(true);
        m_index = -1;
        emit itemIndexChanged(-1);
        return;
    }
    m_buttons[index]->setChecked(true);
}

QString TRadioGroup::itemText(int index) const
{
    return index >= 0 && index < count() ? m_buttons[index]->text() : QString();
}

QStringList TRadioGroup::items() const
{
    QStringList list;
    for (auto* b : m_buttons)
        list << b->text();
    return list;
}

QRadioButton* TRadioGroup::button(int index) const
{
    return index >= 0 && index < count() ? m_buttons[index] : nullptr;
}

void TRadioGroup::appendItem(const QString& text)
{
    auto* b = new QRadioButton(text, this);
    // The rows share the group's height evenly: a button's own height hint (taller than its
    // indicator) would make two rows overflow a low group, their circles cut and overlapping.
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    b->setStyle(m_style);
    b->setObjectName(objectName() + QStringLiteral("_%1").arg(m_buttons.size()));
    m_group.addButton(b, int(m_buttons.size()));
    m_buttons.append(b);
    arrange();
}

void TRadioGroup::removeLastItem()
{
    if (m_buttons.isEmpty())
        return;
    QRadioButton* b = m_buttons.takeLast();
    const bool wasSelected = m_index == int(m_buttons.size());
    m_group.removeButton(b);
    delete b;
    arrange();
    if (wasSelected) {
        m_index = -1;
        emit itemIndexChanged(-1);
    }
}

void TRadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    fitIndicators();
}

void TRadioGroup::fitIndicators()
{
    const int n = int(m_buttons.size());
    const int rows = qMax(1, (n + m_columns - 1) / m_columns);
    const QMargins margins = m_layout->contentsMargins();
    const int height = contentsRect().height() - margins.top() - margins.bottom();
    const int rowHeight = (height - m_layout->verticalSpacing() * (rows - 1)) / rows;
    // One pixel above and below the circle; never smaller than a readable circle.
    const int limit = qBound(7, rowHeight - 2, m_style->naturalIndicator());
    m_style->setLimit(limit);
    for (QRadioButton* b : m_buttons)
        b->update();
}

void TRadioGroup::arrange()
{
    // Column-major: the first rows-per-column items fill column 0, and so on.
    const int n = int(m_buttons.size());
    const int perColumn = qMax(1, (n + m_columns - 1) / m_columns);
    for (int i = 0; i < n; ++i) {
        m_layout->removeWidget(m_buttons[i]);
        m_layout->addWidget(m_buttons[i], i % perColumn, i / perColumn);
    }
    fitIndicators();
}
