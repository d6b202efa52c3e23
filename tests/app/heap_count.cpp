/*
 * Replaces the plain, array, sized and nothrow operator new and delete so that take() adds and
 * give() subtracts a block's usable size, which keeps a live total and its peak.
 */
#include "heap_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_live{0}, g_peak{0};

void* take(std::size_t n) {
    // malloc(0) may return null, which would pass for a failure.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    std::size_t now = g_live += malloc_usable_size(p);
    std::size_t peak = g_peak.load();
    // A failed exchange reloads `peak`, so the loop ends once this total is stored or another
    // thread has stored one at least as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void give(void* p) noexcept {
    if (!p) return;
    // The size has to be read while the block is still allocated.
    g_live -= malloc_usable_size(p);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return take(n); }
void* operator new[](std::size_t n) { return take(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return take(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }

namespace heap_count {

std::size_t live() { return g_live.load(); }
std::size_t peak() { return g_peak.load(); }
void resetPeak() { g_peak = g_live.load(); }

}  // namespace heap_count
