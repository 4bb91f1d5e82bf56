/*
 * Keeps the playback tick inside 0..end: setPosition clamps even negative input to 0, a lowered
 * end drags the position down, and moveTo reports only real moves.
 */
#include "document/PlaybackModel.h"

#include <algorithm>

void PlaybackModel::setPosition(std::int64_t position)
{
    moveTo(static_cast<std::uint32_t>(std::clamp<std::int64_t>(position, 0, m_end)));
}

void PlaybackModel::setEnd(std::uint32_t end)
{
    if (end == m_end)
        return;
    m_end = end;
    emit endChanged(end);
    if (m_position > end)
        moveTo(end);
}

void PlaybackModel::advance()
{
    // Wraps at the end: with end 5, position 5 advances to 0.
    moveTo(m_position >= m_end ? 0 : m_position + 1);
}

void PlaybackModel::moveTo(std::uint32_t position)
{
    if (position == m_position)
        return;
    m_position = position;
    emit positionChanged(position);
}
