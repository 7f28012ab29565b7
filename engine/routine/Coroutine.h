// The coroutine library types under one name, ff::co. Standard libraries that predate C++20's
// <coroutine> (libc++ 13, which the browser build's compiler ships) have the same types in
// <experimental/coroutine>, where that compiler looks for them too.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace ff::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace ff::co
#else
#include <experimental/coroutine>
namespace ff::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace ff::co
#endif
