#pragma once

#include <QObject>

// How the grid's clock column shows the tick column ("Zeit Anzeigeformat:"): each step's
// time from the start, or its time since the step before. The radio buttons show the mode
// and take the user's choice into it; the clock column is rewritten when it changes.
class TimeDisplay : public QObject {
    Q_OBJECT
public:
    enum class Mode { Absolute, Relative };
    Q_ENUM(Mode)

    explicit TimeDisplay(QObject* parent = nullptr) : QObject(parent) {}

    Mode mode() const { return m_mode; }
    bool relative() const { return m_mode == Mode::Relative; }
    // The same mode reports nothing.
    void setMode(Mode mode);

signals:
    void modeChanged(TimeDisplay::Mode mode);

private:
    Mode m_mode = Mode::Absolute;
};
