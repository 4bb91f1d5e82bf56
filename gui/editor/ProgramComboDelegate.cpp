/*
 * Paints a combo box's list items itself and fixes their height. `install` gives the combo box a
 * new delegate that is parented to it. `paint` fills each item with the highlight or base colour
 * and draws the display text in the window text colour.
 */
#include "editor/ProgramComboDelegate.h"

#include <QComboBox>
#include <QPainter>

ProgramComboDelegate::ProgramComboDelegate(QComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

void ProgramComboDelegate::install(QComboBox* combo)
{
    combo->setItemDelegate(new ProgramComboDelegate(combo));
}

void ProgramComboDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = m_combo->palette();
    painter->save();
    // Widened by one pixel to the right and below, as the list draws its items.
    painter->fillRect(QRect(r.left(), r.top(), r.width() + 1, r.height() + 1),
                      selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    // The fill above is one pixel wider and taller, so the clip keeps the text inside the item's
    // own rect.
    painter->setClipRect(r);
    painter->setFont(option.font);
    painter->setPen(pal.color(QPalette::Active, QPalette::WindowText));
    const QFontMetrics metrics(option.font);
    // The baseline sits one ascent below the item's top, so the text's top lines up with the
    // item's top edge.
    painter->drawText(QPoint(r.left() + 4, r.top() + metrics.ascent()), index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize ProgramComboDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Keeps the style's width and fixes the height, whatever the font.
    return {QStyledItemDelegate::sizeHint(option, index).width(), ItemHeight};
}
