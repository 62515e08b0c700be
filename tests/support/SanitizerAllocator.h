#pragma once

// A sanitizer's allocator takes none of the C library's locks (clang names
// its sanitizers to the preprocessor only through __has_feature): a test
// that holds the allocator's lock to stop another thread has nothing to hold
// where KOLVI_SANITIZER_ALLOCATOR is defined.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KOLVI_SANITIZER_ALLOCATOR
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KOLVI_SANITIZER_ALLOCATOR
#endif
#endif
