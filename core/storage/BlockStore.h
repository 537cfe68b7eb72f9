#pragma once

#include <algorithm>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Types whose objects may change their address by a copy of their bytes: nothing points into
// them, and nobody else keeps their address.
template <class T>
inline constexpr bool kMovableAsBytes = std::is_trivially_copyable_v<T>;

// A sequence indexed like an array, kept in blocks of a fixed number of elements. Blocks never
// move, so growing copies nothing and needs no room for a second copy, and emptying releases one
// block at a time. Inserting or removing moves the elements on the shorter side by one place, as
// bytes: a few memmoves instead of a move of every element.
template <class T>
class BlockStore {
    static_assert(kMovableAsBytes<T>);

    template <bool Const>
    class Iter;

public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    BlockStore() = default;
    BlockStore(const BlockStore&) = delete;
    BlockStore& operator=(const BlockStore&) = delete;
    ~BlockStore() { clear(); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    T& operator[](std::size_t index) { return *slot(m_first + index); }
    const T& operator[](std::size_t index) const { return *slot(m_first + index); }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[m_size - 1]; }
    const T& back() const { return (*this)[m_size - 1]; }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, m_size}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void push_back(T&& value) {
        if (m_first + m_size == m_blocks.size() * kBlock)
            addBlock(false);
        ::new (static_cast<void*>(slot(m_first + m_size))) T(std::move(value));
        ++m_size;
    }

    // Before the element at `index`; `index` may be size().
    void insert(std::size_t index, T&& value) {
        if (index >= m_size / 2) {
            if (m_first + m_size == m_blocks.size() * kBlock)
                addBlock(false);
            relocate(m_first + index, m_first + index + 1, m_size - index);
        } else {
            if (m_first == 0) {
                addBlock(true);
                m_first = kBlock;
            }
            relocate(m_first, m_first - 1, index);
            --m_first;
        }
        ++m_size;
        ::new (static_cast<void*>(slot(m_first + index))) T(std::move(value));
    }

    void erase(std::size_t index) {
        slot(m_first + index)->~T();
        if (index < m_size / 2) {
            relocate(m_first, m_first + 1, index);
            ++m_first;
        } else {
            relocate(m_first + index + 1, m_first + index, m_size - index - 1);
        }
        --m_size;
        releaseEmptyBlocks();
    }

    void clear() {
        for (std::size_t i = 0; i < m_size; ++i)
            (*this)[i].~T();
        releaseBlocks();
    }

    // Empties the store without destroying the elements, for elements whose destruction would
    // do nothing: releasing a long sequence then costs one release per block.
    void abandon() { releaseBlocks(); }

    void swap(BlockStore& other) noexcept {
        m_blocks.swap(other.m_blocks);
        std::swap(m_first, other.m_first);
        std::swap(m_size, other.m_size);
    }

private:
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    // Blocks stay below malloc's 128 KiB threshold, so they come from the heap, which the
    // reader asks the kernel to back with large pages, instead of from a mapping of their own.
    static constexpr std::size_t
        kBlock = sizeof(T) > (120 << 10) ? 1 : std::bit_floor((std::size_t{120} << 10) / sizeof(T));
    static constexpr int kShift = std::countr_zero(kBlock);

    static std::size_t inBlock(std::size_t at) { return at & (kBlock - 1); }
    T* slot(std::size_t at) const { return m_blocks[at >> kShift] + inBlock(at); }

    void addBlock(bool atFront) {
        if (m_blocks.size() == m_blocks.capacity())
            m_blocks.reserve(2 * m_blocks.size() + 1);
        // With room reserved, inserting the pointer cannot fail and lose the block.
        T* block = static_cast<T*>(::operator new(kBlock * sizeof(T)));
        m_blocks.insert(atFront ? m_blocks.begin() : m_blocks.end(), block);
    }

    // Moves `count` elements from the slots at `from` to those at `to`, as bytes.
    void relocate(std::size_t from, std::size_t to, std::size_t count) {
        const bool backwards = to > from;
        while (count > 0) {
            // The longest run from the end being moved that stays within one block at either side.
            std::size_t run;
            std::size_t source, target;
            if (backwards) {
                const std::size_t sourceEnd = from + count, targetEnd = to + count;
                run = std::min({count, inBlock(sourceEnd - 1) + 1, inBlock(targetEnd - 1) + 1});
                source = sourceEnd - run;
                target = targetEnd - run;
            } else {
                run = std::min({count, kBlock - inBlock(from), kBlock - inBlock(to)});
                source = from;
                target = to;
                from += run;
                to += run;
            }
            std::memmove(static_cast<void*>(slot(target)), static_cast<const void*>(slot(source)),
                         run * sizeof(T));
            count -= run;
        }
    }

    // A block at either end that holds no element any more.
    void releaseEmptyBlocks() {
        if (m_size == 0)
            return releaseBlocks();
        if (m_first == kBlock) {
            ::operator delete(m_blocks.front());
            m_blocks.erase(m_blocks.begin());
            m_first = 0;
        }
        if (m_first + m_size == (m_blocks.size() - 1) * kBlock) {
            ::operator delete(m_blocks.back());
            m_blocks.pop_back();
        }
    }

    void releaseBlocks() {
        for (T* block : m_blocks)
            ::operator delete(block);
        m_blocks.clear();
        m_first = 0;
        m_size = 0;
    }

    std::vector<T*> m_blocks;
    std::size_t m_first = 0; // the slot of element 0 in the first block
    std::size_t m_size = 0;
};

template <class T>
template <bool Const>
class BlockStore<T>::Iter {
    using Store = std::conditional_t<Const, const BlockStore, BlockStore>;

public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const T*, T*>;
    using reference = std::conditional_t<Const, const T&, T&>;

    Iter() = default;
    Iter(Store* store, std::size_t index) : m_store(store), m_index(index) {}
    template <bool C = Const, class = std::enable_if_t<C>>
    Iter(const Iter<false>& other) : m_store(other.m_store), m_index(other.m_index) {}

    reference operator*() const { return (*m_store)[m_index]; }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }

    Iter& operator++() {
        ++m_index;
        return *this;
    }
    Iter operator++(int) {
        Iter before = *this;
        ++m_index;
        return before;
    }
    Iter& operator--() {
        --m_index;
        return *this;
    }
    Iter operator--(int) {
        Iter before = *this;
        --m_index;
        return before;
    }
    Iter& operator+=(difference_type n) {
        m_index += static_cast<std::size_t>(n);
        return *this;
    }
    Iter& operator-=(difference_type n) { return *this += -n; }
    friend Iter operator+(Iter it, difference_type n) { return it += n; }
    friend Iter operator+(difference_type n, Iter it) { return it += n; }
    friend Iter operator-(Iter it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iter& a, const Iter& b) {
        return static_cast<difference_type>(a.m_index - b.m_index);
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.m_index == b.m_index; }
    friend auto operator<=>(const Iter& a, const Iter& b) { return a.m_index <=> b.m_index; }

private:
    friend class Iter<!Const>;

    Store* m_store = nullptr;
    std::size_t m_index = 0;
};
