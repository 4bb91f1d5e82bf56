#include "widgets/SpinEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

TCSpinEdit::TCSpinEdit(int minimum, int maximum, int value, QWidget* parent) : QSpinBox(parent)
{
    // Nothing is held yet: the value set next gives the text.
    QSpinBox::setRange(minimum, maximum);
    setValue(value);
    setKeyboardTracking(true);
}

TCSpinEdit* TCSpinEdit::place(QWidget* parent, const char* name, int minimum, int maximum, int value,
                              QRect geometry, QLabel* caption)
{
    auto* spin = new TCSpinEdit(minimum, maximum, value, parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setGeometry(geometry);
    caption->setBuddy(spin);
    spin->setAccessibleName(caption->text());
    return spin;
}

void TCSpinEdit::setRange(int minimum, int maximum)
{
    QLineEdit* edit = lineEdit();
    const QString held = edit->text();
    QSpinBox::setRange(minimum, maximum);
    // The value is what the held text reads under the new range; the text stays.
    QSpinBox::setValue(valueFromText(held));
    if (edit->text() != held) {
        const QSignalBlocker quiet(edit);
        edit->setText(held);
    }
}

void TCSpinEdit::setMinimum(int minimum)
{
    setRange(minimum, std::max(minimum, maximum()));
}

void TCSpinEdit::setMaximum(int maximum)
{
    setRange(std::min(minimum(), maximum), maximum);
}

int TCSpinEdit::valueFromText(const QString& text) const
{
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    if (ok)
        return int(std::clamp<qlonglong>(v, minimum(), maximum()));
    // A digit string too long for 64 bits is beyond any range; anything else reads as the minimum.
    const bool negative = t.startsWith(u'-');
    const QStringView digits = QStringView(t).mid(negative ? 1 : 0);
    const bool allDigits = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    if (allDigits)
        return negative ? minimum() : maximum();
    return minimum();
}

// Every digit string is acceptable, so the held value follows the text at every keystroke
// (clamped; an empty text holds the minimum) and a click elsewhere reads what the field shows.
QValidator::State TCSpinEdit::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        const bool sign = i == 0 && c == u'-' && minimum() < 0;
        if (!(c >= u'0' && c <= u'9') && !sign)
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

void TCSpinEdit::fixup(QString& input) const
{
    input = QString::number(valueFromText(input));
}
