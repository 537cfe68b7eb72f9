/*
 * Holds text bytes with one owner for each heap block: copying allocates and duplicates, moving
 * hands the pointer over. Assigning from text builds a complete new value before swapping it in.
 * Readers go through view(), whose result stays valid until the object is assigned, moved from or
 * destroyed.
 */
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

// An immutable run of bytes in one exact-size heap block (none when empty): 16 bytes in a
// record instead of std::string's 32, which keeps a list of a million entries in memory at
// about twice the size of its file.
class ByteString {
public:
    ByteString() = default;
    ByteString(std::string_view text) { assign(text); }
    // Stops at the first NUL and needs a non-null pointer; bytes with a NUL inside must come as a
    // string_view.
    ByteString(const char* text) : ByteString(std::string_view(text)) {}
    ByteString(const std::string& text) : ByteString(std::string_view(text)) {}
    ByteString(const ByteString& other) { assign(other.view()); }
    ByteString(ByteString&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}
    ~ByteString() { delete[] m_data; }

    ByteString& operator=(const ByteString& other) {
        if (this != &other)
            *this = other.view();
        return *this;
    }
    // Swapping leaves the old block with `other`, whose destructor frees it; assigning an object
    // to itself changes nothing.
    ByteString& operator=(ByteString&& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        return *this;
    }
    ByteString& operator=(std::string_view text) {
        // Copied first because `text` may point into this object's own block, and so that a failed
        // allocation leaves the old value.
        ByteString copy(text);
        return *this = std::move(copy);
    }
    ByteString& operator=(const std::string& text) { return *this = std::string_view(text); }
    ByteString& operator=(const char* text) { return *this = std::string_view(text); }

    std::string_view view() const { return {m_data, m_size}; }
    operator std::string_view() const { return view(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    friend bool operator==(const ByteString& a, const ByteString& b) {
        return a.view() == b.view();
    }
    friend bool operator==(const ByteString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const ByteString& a, const char* b) { return a.view() == b; }

private:
    // Only for an object that holds no block yet, as an old one would not be freed.
    void assign(std::string_view text) {
        if (text.empty())
            return;
        m_data = new char[text.size()];
        std::memcpy(m_data, text.data(), text.size());
        m_size = text.size();
    }

    char* m_data = nullptr;
    std::size_t m_size = 0;
};
