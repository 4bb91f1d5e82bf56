#pragma once
// The upload tests' shared set-up: the worked example in the whole window, the frames it
// must send, and small readers of what the fake transmitter recorded.
#include "tests/support/DocumentWrites.h"
#include "editor/SequenceEditor.h"
#include "panels/ModuleSelection.h"
#include "tests/support/FormRig.h"
#include "link/HidDeviceController.h"
#include "widgets/FlatButton.h"
#include "widgets/RadioGroup.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

namespace uploadtest {
inline const QString Pending = QStringLiteral("Übertragen (CRC=0x__)");
inline const char* const CommitButtons[] = {"BB_SequenzSpeichern", "BB_SequenzAbspielen", "BB_SequenzAbbruch"};

// Module "alle", 37 steps, Count 1, Speed 10, TS_End 100; step 0 at time 0 full red, the
// other steps at the end mark and dark; percentages 100, Repeat 0, "Sequenz 1", "keine".
inline void workedExample(FormRig& w)
{
    editTable(w.state->document, [](SequenceTable& t) {
        t.setStep(0, {0, 255, 0, 0});
        for (int i = 1; i < 37; ++i)
            t.setStep(i, {65536, 0, 0, 0});
    });
    w.state->document.setCount(1);
    w.find<TCSpinEdit>("Speed_CSpinEdit")->setValue(10);
    w.state->document.setTsEnd(100);
    w.find<TCSpinEdit>("CSE_PlayMode")->setValue(0);
    for (const char* name : {"Red_Pro_CSpinEdit", "Green_Pro_CSpinEdit", "Blue_Pro_CSpinEdit"})
        w.find<TCSpinEdit>(name)->setValue(100);
    w.find<QComboBox>("CB_SequenzProgNummer")->setCurrentIndex(0);
    w.find<QComboBox>("CB_SequenzFolgeProgNummer")->setCurrentIndex(0);
    QCOMPARE(moduleIndexOf(*w.find<TRadioGroup>("RG_Geraeteadresse")), 7);
}

// Data frames on channel 0 of module 7 with alternating toggles, from position `first` on.
inline QList<SentFrame> dataFrames(const QList<int>& bytes, int first = 0)
{
    QList<SentFrame> out;
    for (qsizetype k = 0; k < bytes.size(); ++k)
        out << SentFrame{(first + k) % 2 == 1, 28, bytes[k]};
    return out;
}

inline QList<SentFrame> workedExampleFrames()
{
    QList<int> bytes{1, 5, 100, 0, 0, 0, 255, 0, 0};
    for (int i = 0; i < 36 * 5 + 2; ++i)
        bytes << 0;
    return QList<SentFrame>{{false, 31, 1}, {true, 30, 0}} + dataFrames(bytes) + QList<SentFrame>{{true, 29, 105}};
}

// The frames sent, each standing for `repeat` identical reports in a row (false when
// the reports do not come in such runs).
inline bool repeatedFrames(const FormRig& w, QList<SentFrame>& out, int repeat)
{
    const QList<SentFrame> all = w.reports();
    out.clear();
    if (all.size() % repeat != 0)
        return false;
    for (qsizetype i = 0; i < all.size(); i += repeat) {
        for (int k = 1; k < repeat; ++k)
            if (!(all[i + k] == all[i]))
                return false;
        out << all[i];
    }
    return true;
}

inline QList<int> countTo(int n)
{
    QList<int> v;
    for (int i = 1; i <= n; ++i)
        v << i;
    return v;
}

inline QList<int> spied(const QSignalSpy& spy)
{
    QList<int> v;
    for (const QVariantList& args : spy)
        v << args.at(0).toInt();
    return v;
}

inline bool sameFrames(const QList<SentFrame>& actual, const QList<SentFrame>& expected)
{
    if (actual.size() != expected.size()) {
        qWarning("%lld frames, expected %lld", qlonglong(actual.size()), qlonglong(expected.size()));
        return false;
    }
    for (qsizetype i = 0; i < actual.size(); ++i)
        if (!(actual[i] == expected[i])) {
            qWarning("frame %lld is %s, expected %s", qlonglong(i), toString(actual[i]), toString(expected[i]));
            return false;
        }
    return true;
}

inline TFlatButton* button(FormRig& w, const char* name)
{
    return w.find<TFlatButton>(name);
}

inline void upload(FormRig& w)
{
    button(w, "BB_SequenzSenden")->click();
}

inline QString incomplete(int missing, int frames)
{
    return QStringLiteral("Übertragung unvollständig: %1 von %2 Frames nicht gesendet").arg(missing).arg(frames);
}
} // namespace uploadtest
