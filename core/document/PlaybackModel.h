#pragma once

#include <QObject>

#include <cstdint>

// Where the playback stands: PlaybackPosition, the tick the cursor road shows, and
// PlaybackEnd, the last tick of the checked sequence. The preview sets the end at every
// rebuild and the position when the track bar moves; the simulation steps the position
// through 0..PlaybackEnd. The track bar, the wave screen's cursor and the channel values
// follow positionChanged.
class PlaybackModel : public QObject {
    Q_OBJECT
public:
    explicit PlaybackModel(QObject* parent = nullptr) : QObject(parent) {}

    std::uint32_t position() const { return m_position; }
    std::uint32_t end() const { return m_end; }

    // Reports the change; the same position reports nothing.
    void setPosition(std::uint32_t position);
    void setEnd(std::uint32_t end);
    // One simulation step: the next tick, after PlaybackEnd tick 0 (unsigned comparison).
    void advance();

signals:
    void positionChanged(std::uint32_t position);
    void endChanged(std::uint32_t end);

private:
    std::uint32_t m_position = 0;
    std::uint32_t m_end = 0;
};
