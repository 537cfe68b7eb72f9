/*
 * Hands out room for texts from a current block, and takes a new block when the text does not fit.
 * Blocks stay where they are until the arena goes, so borrowed texts keep their addresses.
 */
#include "core/storage/TextArena.h"

#include <new>
#include <utility>

TextArena::TextArena(std::size_t capacity) {
    if (capacity > 0) {
        m_next = newBlock(capacity);
        m_end = m_next + capacity;
    }
}

char* TextArena::newBlock(std::size_t size) {
    if (m_blocks.size() == m_blocks.capacity())
        m_blocks.reserve(2 * m_blocks.size() + 8);
    std::unique_ptr<char[]> block(new char[size]);
    if (!ByteString::reachable(block.get() + size))
        throw std::bad_alloc();
    m_blocks.push_back(std::move(block));
    return m_blocks.back().get();
}

char* TextArena::room(std::size_t footprint) {
    // A long text gets a block of its own, so the current block's free end is not given up.
    if (footprint > kBlock / 4)
        return newBlock(footprint);
    // Taken before the cursors change, so a failed allocation leaves the current block in use.
    char* const block = newBlock(kBlock);
    m_next = block + footprint;
    m_end = block + kBlock;
    return block;
}

void TextArena::swap(TextArena& other) noexcept {
    std::swap(m_blocks, other.m_blocks);
    std::swap(m_next, other.m_next);
    std::swap(m_end, other.m_end);
    std::swap(m_used, other.m_used);
}
