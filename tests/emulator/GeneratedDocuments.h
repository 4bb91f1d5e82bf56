#pragma once
// Random sequence documents for the round trips through the emulated modules: written as
// ".rgb" files, and what a module must decode from their upload, worked out here by hand.

#include "emulator/ModuleState.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QTextStream>

#include <array>

namespace roundtrip {

struct Document {
    int modul = 0;   // 0 ATtiny85 (37 steps), 1 ATtiny45, 2 ATtiny45 (MS): 33 steps
    int count = 1;
    int speed = 10;  // even, 2..510
    int repeat = 0;
    std::array<SequenceStep, 37> steps{};  // step `count` holds the end mark

    int maxSteps() const { return modul == 0 ? 37 : 33; }
    int tsEnd() const { return steps[std::size_t(count - 1)].time; }
};

inline Document generate(QRandomGenerator& rng)
{
    Document d;
    d.modul = int(rng.bounded(3));
    d.count = 1 + int(rng.bounded(d.maxSteps() - 1));  // room for the end mark
    d.speed = 2 * (1 + int(rng.bounded(255)));
    d.repeat = int(rng.bounded(256));
    int time = int(rng.bounded(50));
    for (int i = 0; i < d.count; ++i) {
        d.steps[std::size_t(i)] = {time, int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256))};
        time += 1 + int(rng.bounded(65535 / d.maxSteps()));
    }
    d.steps[std::size_t(d.count)] = {65536, 0, 0, 0};
    return d;
}

inline bool writeRgb(const Document& d, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&f);
    out << "[Header]\nModul=" << d.modul << "\nCount=" << d.count << "\nSpeed=" << d.speed
        << "\nTS_End=" << d.tsEnd() << "\nRepeat=" << d.repeat << "\n[Sequenz]\n";
    for (int i = 0; i < 37; ++i) {
        const SequenceStep& s = d.steps[std::size_t(i)];
        out << "TS" << i << '=' << s.time << "\nR" << i << '=' << s.red << "\nG" << i << '=' << s.green << "\nB" << i
            << '=' << s.blue << '\n';
    }
    return true;
}

// What the module must hold: the steps as sent (times low 16 bits, levels scaled).
inline emulator::ReceivedSequence expected(const Document& d, std::array<int, 3> percent, int slotIndex, int follow)
{
    emulator::ReceivedSequence r;
    r.count = d.count;
    r.speedCode = d.speed / 2;
    r.tsEnd = d.tsEnd();
    int sum = d.count + r.speedCode + (r.tsEnd & 0xFF) + (r.tsEnd >> 8);
    for (int i = 0; i < d.maxSteps(); ++i) {
        const SequenceStep& s = d.steps[std::size_t(i)];
        const SequenceStep sent{s.time & 0xFFFF, s.red * percent[0] / 100, s.green * percent[1] / 100,
                                s.blue * percent[2] / 100};
        r.steps.push_back(sent);
        sum += (sent.time & 0xFF) + (sent.time >> 8) + sent.red + sent.green + sent.blue;
    }
    r.repeat = d.repeat;
    r.slotIndex = slotIndex;
    r.followIndex = follow;
    sum += d.repeat + (slotIndex | follow * 16);
    r.checksumComputed = r.checksumReceived = std::uint8_t(sum);
    return r;
}

} // namespace roundtrip
