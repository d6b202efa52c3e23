/*
 * Keeps elements contiguous, either in the object's own buffer or in one heap block, with data_
 * pointing at whichever is in use. Growth goes through moveTo, which shifts the elements across
 * and frees the old block. clear destroys elements but keeps the storage, while release gives the
 * storage back without destroying anything, so clear has to come first. Pointers and iterators
 * stop being valid once an insertion outgrows the capacity.
 */
#pragma once
// A vector whose first N elements live inside it: nothing is allocated until it outgrows them.
// Unlike std::vector, moving it moves inline elements one by one (their addresses change).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace rt {

template <class T, std::size_t N>
class SmallVector {
    // Growth doubles cap_, so it has to start above zero.
    static_assert(N > 0);

  public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    SmallVector() = default;
    // The range is walked twice, once to count and once to copy, so the iterators have to allow a
    // second pass.
    template <class It>
    SmallVector(It first, It last) {
        reserve(std::size_t(std::distance(first, last)));
        for (; first != last; ++first) emplace_back(*first);
    }
    SmallVector(const SmallVector& o) { appendCopies(o); }
    SmallVector(SmallVector&& o) noexcept { take(o); }
    SmallVector& operator=(const SmallVector& o) {
        if (this != &o) {
            clear();
            appendCopies(o);
        }
        return *this;
    }
    SmallVector& operator=(SmallVector&& o) noexcept {
        if (this != &o) {
            clear();
            // take overwrites data_ and expects an empty vector on its inline buffer; without this
            // step an owned heap block would leak.
            release();
            take(o);
        }
        return *this;
    }
    ~SmallVector() {
        clear();
        release();
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return cap_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& front() { return data_[0]; }
    const T& front() const { return data_[0]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void push_back(const T& v) { emplace_back(v); }
    void push_back(T&& v) { emplace_back(std::move(v)); }
    template <class... A>
    T& emplace_back(A&&... args) {
        if (size_ == cap_) {
            // Made in the new storage before the others move: `args` may refer to one of them.
            T* fresh = allocate(cap_ * 2);
            // No element has moved yet, so if the constructor throws, freeing the new block leaves
            // the vector as it was.
            try {
                ::new (static_cast<void*>(fresh + size_)) T(std::forward<A>(args)...);
            } catch (...) {
                ::operator delete(fresh);
                throw;
            }
            moveTo(fresh, cap_ * 2);
        } else {
            ::new (static_cast<void*>(data_ + size_)) T(std::forward<A>(args)...);
        }
        return data_[size_++];
    }
    void pop_back() { data_[--size_].~T(); }
    T* insert(const T* pos, T v) {
        // Kept as an index because emplace_back may replace the storage and leave pos dangling.
        const std::size_t i = std::size_t(pos - data_);
        if (i == size_) return &emplace_back(std::move(v));
        emplace_back(std::move(back()));
        // The last element has already been moved into a new slot at the end, so the shift stops
        // one short of it. Inserting at index 1 of [1, 2, 3] appends 3, moves 2 to index 2, then
        // writes v to index 1.
        std::move_backward(data_ + i, data_ + size_ - 2, data_ + size_ - 1);
        data_[i] = std::move(v);
        return data_ + i;
    }
    // Shifts the tail down over the gap and destroys what is left behind: erasing indexes 1 and 2
    // of [1, 2, 3, 4] moves 4 to index 1, then destroys indexes 2 and 3.
    T* erase(const T* first, const T* last) {
        T* f = data_ + (first - data_);
        if (first == last) return f;
        T* kept = std::move(data_ + (last - data_), end(), f);
        std::destroy(kept, end());
        size_ = std::uint32_t(kept - data_);
        return f;
    }
    T* erase(const T* pos) { return erase(pos, pos + 1); }
    void clear() {
        std::destroy(begin(), end());
        size_ = 0;
    }
    void reserve(std::size_t n) {
        if (n > cap_) moveTo(allocate(n), n);
    }
    void resize(std::size_t n) {
        reserve(n);
        while (size_ < n) ::new (static_cast<void*>(data_ + size_++)) T();
        while (size_ > n) pop_back();
    }
    void assign(std::size_t n, const T& v) {
        clear();
        reserve(n);
        while (size_ < n) ::new (static_cast<void*>(data_ + size_++)) T(v);
    }

  private:
    T* local() { return reinterpret_cast<T*>(buf_); }
    bool isLocal() const { return data_ == reinterpret_cast<const T*>(buf_); }
    static T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
    // Moves the elements into `fresh` (room for n), which becomes the storage.
    void moveTo(T* fresh, std::size_t n) {
        std::uninitialized_move(begin(), end(), fresh);
        std::destroy(begin(), end());
        // release resets data_ and cap_, so both are assigned after it; size_ stays as it is.
        release();
        data_ = fresh;
        cap_ = std::uint32_t(n);
    }
    void release() {
        if (!isLocal()) ::operator delete(data_);
        data_ = local();
        cap_ = N;
    }
    void take(SmallVector& o) {
        // The callers are noexcept, so a throwing element move would terminate the program.
        static_assert(std::is_nothrow_move_constructible_v<T>);
        if (o.isLocal()) {
            std::uninitialized_move(o.begin(), o.end(), local());
            size_ = o.size_;
            o.clear();
            return;
        }
        // A heap block changes hands by pointer, so element addresses survive this case; o is left
        // empty on its inline buffer.
        data_ = std::exchange(o.data_, o.local());
        size_ = std::exchange(o.size_, 0);
        cap_ = std::exchange(o.cap_, std::uint32_t(N));
    }
    void appendCopies(const SmallVector& o) {
        reserve(o.size_);
        for (const T& v : o) ::new (static_cast<void*>(data_ + size_++)) T(v);
    }

    // Points into this same object at first, so copying the pointer member by member would tie one
    // vector to another's buffer.
    T* data_ = local();
    std::uint32_t size_ = 0, cap_ = N;
    alignas(T) unsigned char buf_[N * sizeof(T)];
};

}  // namespace rt
