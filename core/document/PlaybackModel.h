#pragma once

#include <QObject>

#include <cstdint>

// Where the playback stands: PlaybackPosition, the tick the cursor road shows, and
// PlaybackEnd, the last tick of the checked sequence. The position always lies in
// 0..PlaybackEnd: the model clamps what it is given, and a lower end takes the position
// with it. The preview sets the end at every rebuild and the position when the track bar
// or the cursor moves; the simulation steps the position through 0..PlaybackEnd. The
// track bar, the wave screen's cursor and the channel values are views of it.
class PlaybackModel : public QObject {
    Q_OBJECT
public:
    explicit PlaybackModel(QObject* parent = nullptr) : QObject(parent) {}

    std::uint32_t position() const { return m_position; }
    std::uint32_t end() const { return m_end; }

    // Clamped to 0..end(); reports the change, the same position reports nothing.
    void setPosition(std::int64_t position);
    // A position beyond the new end moves to it (positionChanged after endChanged).
    void setEnd(std::uint32_t end);
    // One simulation step: the next tick, after PlaybackEnd tick 0.
    void advance();

signals:
    void positionChanged(std::uint32_t position);
    void endChanged(std::uint32_t end);

private:
    void moveTo(std::uint32_t position);

    std::uint32_t m_position = 0;
    std::uint32_t m_end = 0;
};
