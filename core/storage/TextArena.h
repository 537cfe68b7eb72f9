#pragma once

#include "core/storage/ByteString.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// The bytes of many texts in a few large blocks, all released together. Texts are only ever
// added: the bytes of a text that is no longer used stay until the arena goes.
class TextArena {
public:
    TextArena() = default;
    // With one block of `capacity` bytes to begin with: storing texts whose footprints add up
    // to no more than that then cannot fail.
    explicit TextArena(std::size_t capacity);
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // Copies the text into the arena; the result borrows it.
    ByteString store(std::string_view text) {
        if (text.empty())
            return {};
        const std::size_t footprint = ByteString::footprint(text.size());
        char* at = m_next;
        if (footprint <= static_cast<std::size_t>(m_end - m_next))
            m_next += footprint;
        else
            at = room(footprint);
        m_used += footprint;
        return ByteString::placeBorrowed(at, text);
    }

    // Bytes taken by every text stored so far.
    std::size_t used() const { return m_used; }

    void swap(TextArena& other) noexcept;

private:
    // Big enough that a million texts take a few hundred blocks, small enough to come from the
    // heap rather than from a mapping of its own (below malloc's 128 KiB threshold).
    static constexpr std::size_t kBlock = 64 << 10;

    char* room(std::size_t footprint);
    char* newBlock(std::size_t size);

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::size_t m_used = 0;
};
