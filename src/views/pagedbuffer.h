#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <type_traits>
#include <unistd.h>

// A growing array of plain values in memory pages of its own (an anonymous
// mapping). Growing remaps the pages instead of copying the values, and
// freeing hands the pages back to the system at once. The grid keeps its
// rows in these: in the common heap, a load of 100,000 rows left the
// doubling steps and the rows of earlier loads behind as free but resident
// memory, and every doubling copied all bytes read so far. Small buffers
// (a row or a few) stay in the heap until they grow large.
template <typename T> class PagedBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PagedBuffer() = default;
    ~PagedBuffer() { release(); }
    PagedBuffer(const PagedBuffer &) = delete;
    PagedBuffer &operator=(const PagedBuffer &) = delete;
    PagedBuffer(PagedBuffer &&other) noexcept { take(other); }
    PagedBuffer &operator=(PagedBuffer &&other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }
    // Bytes held (resident once written).
    size_t mappedBytes() const { return m_capacity; }

    void reserve(size_t count)
    {
        if (count > capacity())
            remap(count);
    }
    void push_back(T value)
    {
        if (m_size == capacity())
            grow(m_size + 1);
        m_data[m_size++] = value;
    }
    void append(const T *values, size_t count)
    {
        if (count == 0)
            return;
        if (m_size + count > capacity())
            grow(m_size + count);
        std::memcpy(m_data + m_size, values, count * sizeof(T));
        m_size += count;
    }
    void insert(size_t at, const T *values, size_t count)
    {
        if (count == 0)
            return;
        if (m_size + count > capacity())
            grow(m_size + count);
        std::memmove(m_data + at + count, m_data + at, (m_size - at) * sizeof(T));
        std::memcpy(m_data + at, values, count * sizeof(T));
        m_size += count;
    }
    void erase(size_t at, size_t count)
    {
        if (count == 0)
            return;
        std::memmove(m_data + at, m_data + at + count, (m_size - at - count) * sizeof(T));
        m_size -= count;
    }
    // The values [at, at + count) replaced by `values`.
    void replace(size_t at, size_t count, const T *values, size_t newCount)
    {
        if (newCount > count) {
            insert(at + count, values + count, newCount - count);
        } else if (newCount < count) {
            erase(at + newCount, count - newCount);
        }
        if (newCount)
            std::memcpy(m_data + at, values, std::min(count, newCount) * sizeof(T));
    }
    void assign(size_t count, T value)
    {
        m_size = 0;
        reserve(count);
        std::fill(m_data, m_data + count, value);
        m_size = count;
    }
    // Gives back the pages beyond the values.
    void shrinkToFit()
    {
        if (m_size == 0)
            release();
        else if ((m_mapped ? pageRounded(m_size * sizeof(T)) : m_size * sizeof(T)) < m_capacity)
            remap(m_size);
    }

private:
    static size_t pageRounded(size_t bytes)
    {
        static const size_t page = size_t(sysconf(_SC_PAGESIZE));
        return (bytes + page - 1) / page * page;
    }
    // Below this size the values live in the common heap: a mapping of its
    // own costs system calls (and, when freed, a flush of the address
    // cache) that a grid of one row read again after a save would pay
    // every time.
    static constexpr size_t MappedFrom = size_t(256) << 10;
    size_t capacity() const { return m_capacity / sizeof(T); }
    void grow(size_t needed) { remap(std::max(needed, capacity() * 2)); }
    void remap(size_t count)
    {
        const size_t wanted = std::max<size_t>(count, 1) * sizeof(T);
        if (wanted < MappedFrom) {
            if (m_mapped) {
                // Shrunk below the mapping size: back into the heap.
                void *p = std::malloc(wanted);
                if (!p)
                    throw std::bad_alloc();
                std::memcpy(p, m_data, std::min(m_size * sizeof(T), wanted));
                munmap(m_data, m_capacity);
                m_data = static_cast<T *>(p);
            } else {
                void *p = std::realloc(m_data, wanted);
                if (!p)
                    throw std::bad_alloc();
                m_data = static_cast<T *>(p);
            }
            m_capacity = wanted;
            m_mapped = false;
            return;
        }
        const size_t bytes = pageRounded(wanted);
        void *p = nullptr;
        if (m_mapped) {
            p = mremap(m_data, m_capacity, bytes, MREMAP_MAYMOVE);
        } else {
            p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED && m_data) {
                std::memcpy(p, m_data, m_size * sizeof(T));
                std::free(m_data);
            }
        }
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        if (bytes >= (size_t(2) << 20))
            madvise(p, bytes, MADV_HUGEPAGE);
        m_data = static_cast<T *>(p);
        m_capacity = bytes;
        m_mapped = true;
    }
    void release()
    {
        if (m_mapped)
            munmap(m_data, m_capacity);
        else
            std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
        m_mapped = false;
    }
    void take(PagedBuffer &other)
    {
        m_data = other.m_data;
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        m_mapped = other.m_mapped;
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_capacity = 0;
        other.m_mapped = false;
    }

    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0; // bytes
    bool m_mapped = false; // a mapping of its own, else the heap
};
