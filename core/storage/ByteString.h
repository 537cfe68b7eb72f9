#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// An immutable run of bytes in 7 bytes: the address of its first byte in 48 bits, which hold
// every user-space address on the 64-bit Linux systems we build for, and one byte that tells the
// size of a short text and whether the bytes are owned. A long text keeps its size in the 8 bytes
// in front of its first byte. Seven bytes instead of sixteen keep an entry at 56 bytes, which is
// most of what a long list costs beyond its texts.
//
// Owned bytes sit in a heap block of their own, freed with the string. Borrowed bytes belong to
// whoever wrote them (an entry list's blocks) and live as long as that keeps them. A copy always
// owns its bytes, so a record copied out of a list stays valid whatever the list does later; a
// move hands the bytes over as they are.
class ByteString {
public:
    ByteString() = default;
    ByteString(std::string_view text) { setOwned(text); }
    ByteString(const char* text) : ByteString(std::string_view(text)) {}
    ByteString(const std::string& text) : ByteString(std::string_view(text)) {}
    ByteString(const ByteString& other) : ByteString(other.view()) {}
    ByteString(ByteString&& other) noexcept { take(other); }
    ~ByteString() { release(); }

    ByteString& operator=(const ByteString& other) {
        if (this != &other)
            *this = other.view();
        return *this;
    }
    ByteString& operator=(ByteString&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ByteString& operator=(std::string_view text) {
        ByteString copy(text); // first, since `text` may lie in our own bytes
        return *this = std::move(copy);
    }
    ByteString& operator=(const std::string& text) { return *this = std::string_view(text); }
    ByteString& operator=(const char* text) { return *this = std::string_view(text); }

    std::string_view view() const {
        const char* bytes = reinterpret_cast<const char*>(address());
        const unsigned size = m_tag & kSizeMask;
        if (size != kLong)
            return {bytes, size};
        return {bytes, longSize(bytes)};
    }
    operator std::string_view() const { return view(); }
    std::size_t size() const {
        const unsigned size = m_tag & kSizeMask;
        return size != kLong ? size : longSize(reinterpret_cast<const char*>(address()));
    }
    bool empty() const { return (m_tag & kSizeMask) == 0; }
    bool owned() const { return (m_tag & kOwned) != 0; }

    friend bool operator==(const ByteString& a, const ByteString& b) {
        return a.view() == b.view();
    }
    friend bool operator==(const ByteString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const ByteString& a, const char* b) { return a.view() == b; }

    // For keepers of byte blocks: the room a text of `size` bytes takes in a block, and a string
    // that borrows `text` once copied to `at`, which has that much room.
    static std::size_t footprint(std::size_t size) {
        return size < kLong ? size : size + sizeof(std::size_t);
    }
    static ByteString placeBorrowed(char* at, std::string_view text) {
        ByteString borrowed;
        if (!text.empty())
            borrowed.setUnchecked(place(at, text), text.size(), false);
        return borrowed;
    }
    // Whether bytes up to `end` can be addressed; a keeper checks each block it takes.
    static bool reachable(const char* end) {
        return reinterpret_cast<std::uintptr_t>(end) <= kAddress;
    }

private:
    static constexpr std::uint64_t kAddress = (std::uint64_t{1} << 48) - 1;
    static constexpr unsigned kOwned = 0x80;
    static constexpr unsigned kSizeMask = 0x7F;
    static constexpr unsigned kLong = kSizeMask; // the size stands in front of the bytes

    static std::size_t longSize(const char* bytes) {
        std::size_t size;
        std::memcpy(&size, bytes - sizeof size, sizeof size);
        return size;
    }
    // Writes the size in front where it needs to, then the bytes; returns where they start.
    static char* place(char* at, std::string_view text) {
        if (text.size() >= kLong) {
            const std::size_t size = text.size();
            std::memcpy(at, &size, sizeof size);
            at += sizeof size;
        }
        std::memcpy(at, text.data(), text.size());
        return at;
    }

    std::uintptr_t address() const {
        std::uint64_t address = 0;
        std::memcpy(&address, m_address, sizeof m_address);
        if constexpr (std::endian::native == std::endian::big)
            address >>= 64 - 8 * sizeof m_address;
        return static_cast<std::uintptr_t>(address);
    }
    void setUnchecked(const char* bytes, std::size_t size, bool owned) {
        std::uint64_t address = reinterpret_cast<std::uintptr_t>(bytes);
        if constexpr (std::endian::native == std::endian::big)
            address <<= 64 - 8 * sizeof m_address;
        std::memcpy(m_address, &address, sizeof m_address);
        m_tag = static_cast<unsigned char>((size < kLong ? size : kLong) | (owned ? kOwned : 0));
    }
    void setOwned(std::string_view text);
    void release() {
        if (owned())
            freeOwned();
    }
    void freeOwned();
    void take(ByteString& other) {
        std::memcpy(m_address, other.m_address, sizeof m_address);
        m_tag = other.m_tag;
        std::memset(other.m_address, 0, sizeof other.m_address);
        other.m_tag = 0;
    }

    unsigned char m_address[6]{};
    unsigned char m_tag = 0;
};
