#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace sealengine {

// A list of plain values that holds up to N of them inside itself and goes to
// the heap only beyond: a model vertex's bones and weights (four at most from
// a file) without an allocation each. The part of a vector's interface its
// users read: size, empty, [], begin/end, data, push_back, reserve, resize
// (new values zero), clear.
template <typename T, std::size_t N>
class CSmallList {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    CSmallList() = default;
    ~CSmallList() = default;
    CSmallList(const CSmallList& other) { Assign(other.data(), other.m_size); }
    CSmallList(CSmallList&& other) noexcept { Take(other); }
    CSmallList& operator=(const CSmallList& other) {
        if (this != &other)
            Assign(other.data(), other.m_size);
        return *this;
    }
    CSmallList& operator=(CSmallList&& other) noexcept {
        if (this != &other) {
            m_heap.reset();
            m_capacity = N;
            Take(other);
        }
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_heap ? m_heap.get() : m_inline; }
    const T* data() const { return m_heap ? m_heap.get() : m_inline; }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T* begin() { return data(); }
    T* end() { return data() + m_size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_size; }

    void reserve(std::size_t count) {
        if (count > m_capacity)
            Grow(count);
    }
    void push_back(T value) {
        if (m_size == m_capacity)
            Grow(m_capacity * 2);
        data()[m_size++] = value;
    }
    void resize(std::size_t count) {
        reserve(count);
        if (count > m_size)
            std::fill(data() + m_size, data() + count, T{});
        m_size = static_cast<std::uint32_t>(count);
    }
    void clear() { m_size = 0; }

private:
    void Grow(std::size_t count) {
        auto heap = std::make_unique<T[]>(count);
        std::memcpy(heap.get(), data(), m_size * sizeof(T));
        m_heap = std::move(heap);
        m_capacity = static_cast<std::uint32_t>(count);
    }
    void Assign(const T* values, std::size_t count) {
        m_size = 0;
        reserve(count);
        std::memcpy(data(), values, count * sizeof(T));
        m_size = static_cast<std::uint32_t>(count);
    }
    void Take(CSmallList& other) {
        if (other.m_heap) {
            m_heap = std::move(other.m_heap);
            m_capacity = other.m_capacity;
        } else {
            std::memcpy(m_inline, other.m_inline, other.m_size * sizeof(T));
        }
        m_size = other.m_size;
        other.m_size = 0;
        other.m_capacity = N;
    }

    T m_inline[N] = {};
    std::unique_ptr<T[]> m_heap;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = N;
};

}  // namespace sealengine
