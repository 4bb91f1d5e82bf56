#include "document/PlaybackModel.h"

void PlaybackModel::setPosition(std::uint32_t position)
{
    if (position == m_position)
        return;
    m_position = position;
    emit positionChanged(position);
}

void PlaybackModel::setEnd(std::uint32_t end)
{
    if (end == m_end)
        return;
    m_end = end;
    emit endChanged(end);
}

void PlaybackModel::advance()
{
    std::uint32_t next = m_position + 1;
    if (next > m_end)
        next = 0;
    setPosition(next);
}
