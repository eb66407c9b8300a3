// Whether this binary runs under a sanitizer (AddressSanitizer, ThreadSanitizer), and the
// in-process leak check AddressSanitizer offers: a
// test that has let go of everything it made asks LeakSanitizer for leaks there and then, so
// that its figure counts them (at exit they would only fail the process).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TRIFORM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRIFORM_ASAN 1
#endif
#endif
#ifndef TRIFORM_ASAN
#define TRIFORM_ASAN 0
#endif
#if defined(__SANITIZE_THREAD__)
#define TRIFORM_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TRIFORM_TSAN 1
#endif
#endif
#ifndef TRIFORM_TSAN
#define TRIFORM_TSAN 0
#endif

#if TRIFORM_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace triform::e2e {

constexpr bool kUnderAsan = TRIFORM_ASAN != 0;
// Memory figures mean nothing under a sanitizer: it keeps freed memory aside and adds its own.
constexpr bool kUnderSanitizer = TRIFORM_ASAN != 0 || TRIFORM_TSAN != 0;

// 1 when LeakSanitizer finds memory that nothing points to any more (and prints it), else 0;
// always 0 without the sanitizer.
inline int LeakReports() {
#if TRIFORM_ASAN
    return __lsan_do_recoverable_leak_check() != 0 ? 1 : 0;
#else
    return 0;
#endif
}

}  // namespace triform::e2e
