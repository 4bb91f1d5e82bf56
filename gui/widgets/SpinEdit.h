// TCSpinEdit: a spin edit that clamps typed and set values to its range.
#pragma once

#include <QSpinBox>

class QLabel;

// A numeric field that holds its text and clamps it to the range when it is read. Reading
// an empty or unreadable text gives the minimum; setting a value clamps it to the range.
// valueChanged is raised exactly when the value read changes, by the user or by code.
// While the user types, the field may show text beyond the range; the value read is
// already clamped, and leaving the field shows it. Changing the range keeps the text, so
// a maximum lowered and raised again reads the old value again.
class TCSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    TCSpinEdit(int minimum, int maximum, int value, QWidget* parent = nullptr);
    // A named spin edit at its place; its caption label is its buddy and names it for
    // screen readers.
    static TCSpinEdit* place(QWidget* parent, const char* name, int minimum, int maximum, int value,
                             QRect geometry, QLabel* caption);

    // These hide QSpinBox's, which rewrite the text to the clamped value; call them
    // through a TCSpinEdit.
    void setRange(int minimum, int maximum);
    void setMinimum(int minimum);
    void setMaximum(int maximum);

protected:
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};
