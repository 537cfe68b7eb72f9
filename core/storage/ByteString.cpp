#include "core/storage/ByteString.h"

#include <new>

void ByteString::setOwned(std::string_view text) {
    if (text.empty())
        return;
    const std::size_t size = footprint(text.size());
    char* const block = static_cast<char*>(::operator new(size));
    // Never met on the systems we build for; refused rather than stored wrong.
    if (!reachable(block + size)) {
        ::operator delete(block);
        throw std::bad_alloc();
    }
    setUnchecked(place(block, text), text.size(), true);
}

void ByteString::freeOwned() {
    const std::string_view bytes = view();
    const char* const block = bytes.data() - (bytes.size() >= kLong ? sizeof(std::size_t) : 0);
    ::operator delete(const_cast<char*>(block));
}
