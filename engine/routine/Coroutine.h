// The one place that includes the coroutine header: <coroutine> where the library has it, the
// experimental header on libc++ 13 (the web toolchain).
#pragma once

// <version> defines _LIBCPP_VERSION; without it the test below depends on what was included first.
#include <version>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <experimental/coroutine>
namespace knead::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace knead::coro
#else
#include <coroutine>
namespace knead::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace knead::coro
#endif
