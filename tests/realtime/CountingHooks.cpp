// Replacement allocator entry points and mutex lock. Each forwards to the C
// library's own implementation and, when the calling thread is watched,
// counts the call.

#include "CountingHooks.h"

#include <cstdlib>
#include <new>
#include <pthread.h>

// The C library's own entry points under their internal names. The replacements below must forward
// to these, since calling malloc or free by the public name would lead straight back into the
// hook.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
int orva_real_mutex_lock (pthread_mutex_t*);
}
// Binds the local name to the C library's versioned lock symbol, so the hook reaches the real lock
// instead of calling itself.
__asm__(".symver orva_real_mutex_lock, __pthread_mutex_lock@GLIBC_2.2.5");

namespace rt
{
namespace
{
// Per thread, so counting needs no lock or atomic and other threads' work never shows up in a
// Watch.
thread_local Counts counts;
thread_local bool watched = false;

inline void countAlloc() noexcept
{
    if (watched)
        ++counts.allocations;
}
} // namespace

Counts& threadCounts() noexcept { return counts; }
bool& threadWatched() noexcept { return watched; }
} // namespace rt

extern "C"
{
void* malloc (size_t n)
{
    rt::countAlloc();
    return __libc_malloc (n);
}

void* calloc (size_t n, size_t size)
{
    rt::countAlloc();
    return __libc_calloc (n, size);
}

// Counts as one allocation and no free, even when the block moves or shrinks.
void* realloc (void* p, size_t n)
{
    rt::countAlloc();
    return __libc_realloc (p, n);
}

void* memalign (size_t alignment, size_t n)
{
    rt::countAlloc();
    return __libc_memalign (alignment, n);
}

void* aligned_alloc (size_t alignment, size_t n)
{
    rt::countAlloc();
    return __libc_memalign (alignment, n);
}

// Failure is reported through the return value, with a null pointer left in *out.
int posix_memalign (void** out, size_t alignment, size_t n)
{
    rt::countAlloc();
    *out = __libc_memalign (alignment, n);
    return *out != nullptr ? 0 : 12;
}

// Freeing null does nothing, so it is not counted.
void free (void* p)
{
    if (p != nullptr && rt::threadWatched())
        ++rt::threadCounts().frees;
    __libc_free (p);
}

// Counted before the real call, whether or not the lock has to wait.
int pthread_mutex_lock (pthread_mutex_t* m)
{
    if (rt::threadWatched())
        ++rt::threadCounts().locks;
    return orva_real_mutex_lock (m);
}
}

// Not counted here because malloc already does it. A size of 0 becomes 1, as new must return a
// non-null pointer even then.
void* operator new (size_t n)
{
    if (auto* p = malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t n) { return operator new (n); }
void* operator new (size_t n, const std::nothrow_t&) noexcept { return malloc (n == 0 ? 1 : n); }
void* operator new[] (size_t n, const std::nothrow_t&) noexcept { return malloc (n == 0 ? 1 : n); }
// Goes past the hooked functions to the C library, so it counts for itself, and only on success.
void* operator new (size_t n, std::align_val_t a)
{
    if (auto* p = __libc_memalign ((size_t) a, n == 0 ? 1 : n))
    {
        rt::countAlloc();
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[] (size_t n, std::align_val_t a) { return operator new (n, a); }
// Every form of delete ends in free, which also accepts memalign blocks, so size and alignment can
// be ignored.
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, size_t) noexcept { free (p); }
void operator delete[] (void* p, size_t) noexcept { free (p); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { free (p); }
