#pragma once
// Tells the thread sanitizer about an order between threads that Qt provides but that the
// sanitizer cannot see, because Debian's Qt is not built with it: what one thread did before
// SanitizerRelease(key) happens before what another thread does after SanitizerAcquire(key) with
// the same key. The calls mark the two ends of a queued call, which Qt's event queue orders. In a
// build without the thread sanitizer they do nothing.
#if defined(__SANITIZE_THREAD__)
#define TAMVIK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAMVIK_THREAD_SANITIZER 1
#endif
#endif

#ifdef TAMVIK_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
inline void SanitizerAcquire(const void* key) { __tsan_acquire(const_cast<void*>(key)); }
inline void SanitizerRelease(const void* key) { __tsan_release(const_cast<void*>(key)); }
#else
inline void SanitizerAcquire(const void*) {}
inline void SanitizerRelease(const void*) {}
#endif
