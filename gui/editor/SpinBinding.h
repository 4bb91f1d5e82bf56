#pragma once

#include "widgets/SpinEdit.h"

#include <QObject>

// Spin edits as views of a model value. The model holds the value by the same range as the
// field, so what the field reads is what the model holds: the field's text rules (empty reads
// the minimum, the text held while the user types) stay the field's own.

// The field shows the model's value; a value the user enters goes into the model.
template <class Model, class Value>
void bindSpinEdit(TCSpinEdit* spin, Model* model, void (Model::*changed)(Value), void (Model::*set)(Value))
{
    QObject::connect(spin, &QSpinBox::valueChanged, model, [model, set](int v) { (model->*set)(v); });
    QObject::connect(model, changed, spin, [spin](Value v) {
        // A field that already reads the value keeps its text (it may be what the user is typing).
        if (spin->value() != int(v))
            spin->setValue(int(v));
    });
}

// The field only shows the model's value (a hidden or read-only field).
template <class Model, class Value>
void showInSpinEdit(TCSpinEdit* spin, Model* model, void (Model::*changed)(Value))
{
    QObject::connect(model, changed, spin, [spin](Value v) {
        if (spin->value() != int(v))
            spin->setValue(int(v));
    });
}
