#pragma once

#include <QObject>

// Which module the window's frames go to: item 0..6 of "RGB-Modul Adresse:" or 7, "alle";
// -1 when none is selected. Every sender reads ModuleIndex afresh at its click; the radio
// group shows the selection and takes the user's choice into it.
class ModuleSelection : public QObject {
    Q_OBJECT
public:
    static constexpr int Count = 8;  // 0..6 and "alle"
    static constexpr int All = 7;

    explicit ModuleSelection(QObject* parent = nullptr) : QObject(parent) {}

    int index() const { return m_index; }
    // ModuleIndex: the selected item, low 8 bits (none selected: 255).
    int moduleIndex() const { return m_index & 0xFF; }
    // An index outside -1..Count-1 is ignored; the same index reports nothing.
    void setIndex(int index);

signals:
    void indexChanged(int index);

private:
    int m_index = All;
};
