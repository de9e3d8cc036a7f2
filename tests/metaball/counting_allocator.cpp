/*
 * Routes the replaced operator new and delete forms through malloc and free, with one shared
 * allocate() that consults the global monitor; only the throwing forms turn its null into
 * bad_alloc.
 */
#include "counting_allocator.h"

#include <cstdlib>
#include <new>

AllocationMonitor allocationMonitor;

namespace {

void* allocate(size_t size)
{
    // Counted before the failure check, so refused requests count too.
    if (allocationMonitor.counting)
        ++allocationMonitor.allocations;
    if (allocationMonitor.failing)
        return nullptr;
    // malloc(0) may return null, which the callers would take for failure.
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(size_t size)
{
    void* p = allocate(size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
