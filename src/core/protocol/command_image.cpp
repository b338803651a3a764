/*
 * Keeps the wanted command bytes beside the values last taken for sending; a difference marks an
 * index as due. write can create one, firstChanged finds the lowest, and takeForSending settles
 * it.
 */
#include "core/protocol/command_image.h"

#include <algorithm>

namespace darvent {

std::uint8_t CommandImage::value(int index) const
{
    return inRange(index) ? m_image[static_cast<std::size_t>(index)] : 0;
}

std::uint8_t CommandImage::sent(int index) const
{
    return inRange(index) ? m_sent[static_cast<std::size_t>(index)] : 0;
}

void CommandImage::write(int index, std::uint8_t value)
{
    if (inRange(index))
        m_image[static_cast<std::size_t>(index)] = value;
}

void CommandImage::writeLocal(int index, std::uint8_t value)
{
    if (!inRange(index))
        return;
    // Both copies get the value, so firstChanged does not report this index.
    m_image[static_cast<std::size_t>(index)] = value;
    m_sent[static_cast<std::size_t>(index)] = value;
}

void CommandImage::fullResend(int from, int to)
{
    // The range is inclusive and cut to the image. Zeroing the sent copy makes nonzero entries
    // differ again, so firstChanged finds them.
    from = std::max(from, 0);
    to = std::min(to, kLast);
    for (int i = from; i <= to; ++i)
        m_sent[static_cast<std::size_t>(i)] = 0;
}

std::optional<int> CommandImage::firstChanged() const
{
    for (int i = kFirst; i <= kLast; ++i)
        if (m_image[static_cast<std::size_t>(i)] != m_sent[static_cast<std::size_t>(i)])
            return i;
    return std::nullopt;
}

std::uint8_t CommandImage::takeForSending(int index)
{
    if (!inRange(index))
        return 0;
    // Marked as sent on taking, so a later write of another value counts as a new change.
    m_sent[static_cast<std::size_t>(index)] = m_image[static_cast<std::size_t>(index)];
    return m_image[static_cast<std::size_t>(index)];
}

} // namespace darvent
