// The counting allocator of the soak test binary (see AllocationCounter.h).

#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // Counts the heap allocations a thread makes while it is being watched, as a number of calls and
 // of requested bytes. Sanitizer builds report allocations through a runtime hook; other builds
 // replace the malloc family and operator new and forward to glibc. Both routes end in count(),
 // which adds to per-thread counters. Switching the watch on or off does not clear them, so a
 // caller compares readings or resets them through the returned reference.
 #define ORVA9_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  // Nested because a compiler without __has_feature could not parse its call in the outer
  // condition.
  #define ORVA9_SANITIZED_ALLOCATOR 1
 #endif
#endif

namespace orvatest
{
namespace
{
// Per thread, so allocations on other threads are neither counted nor raced with; off until a
// thread asks.
thread_local bool watched = false;
thread_local Allocations counts;

// Runs inside malloc itself, so it must not allocate or it would recurse.
inline void count (std::size_t n) noexcept
{
    if (watched)
    {
        ++counts.calls;
        counts.bytes += (long) n;
    }
}
} // namespace

void watchAllocations (bool on) noexcept { watched = on; }
Allocations& threadAllocations() noexcept { return counts; }
} // namespace orvatest

#if ORVA9_SANITIZED_ALLOCATOR

// The sanitizer runtimes' allocation hook (declared here: g++ ships the
// runtimes but not their interface headers).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
void onMalloc (const volatile void*, std::size_t n) { orvatest::count (n); }
void onFree (const volatile void*) {}

// Initialised at program start only for the side effect of installing the hooks.
const int installed = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
} // namespace

#else

extern "C"
{
// glibc's own entry points; calling malloc from the replacement would recurse forever.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t n)
{
    orvatest::count (n);
    return __libc_malloc (n);
}

void* calloc (std::size_t n, std::size_t size)
{
    orvatest::count (n * size);
    return __libc_calloc (n, size);
}

void* realloc (void* p, std::size_t n)
{
    // Counts the whole new size, not the growth: going from 100 to 150 bytes adds 150.
    orvatest::count (n);
    return __libc_realloc (p, n);
}

void* memalign (std::size_t alignment, std::size_t n)
{
    orvatest::count (n);
    return __libc_memalign (alignment, n);
}

void* aligned_alloc (std::size_t alignment, std::size_t n)
{
    orvatest::count (n);
    return __libc_memalign (alignment, n);
}

int posix_memalign (void** out, std::size_t alignment, std::size_t n)
{
    orvatest::count (n);
    *out = __libc_memalign (alignment, n);
    // Reports failure by return value, as POSIX specifies.
    return *out != nullptr ? 0 : 12; // ENOMEM
}

void free (void* p) { __libc_free (p); }
}

// operator new goes through malloc above, so it is counted once.
void* operator new (std::size_t n)
{
    // Zero bytes become one, since malloc(0) may return null, which would look like a failure
    // here.
    if (auto* p = std::malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t n) { return operator new (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { return std::malloc (n == 0 ? 1 : n); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { return std::malloc (n == 0 ? 1 : n); }
void* operator new (std::size_t n, std::align_val_t a)
{
    // Uses the aligned_alloc defined above, so this is counted once too.
    if (auto* p = aligned_alloc ((std::size_t) a, n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t n, std::align_val_t a) { return operator new (n, a); }
// Every form of delete can end in free, because the matching new took its block from the functions
// above; size and alignment are not needed.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

#endif
