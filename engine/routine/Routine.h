// Timed routines: C++20 coroutines started on a host component. The first step runs at once, inside the
// call; after each `co_await WaitSeconds(s)` or `co_await NextFrame()` the frame loop resumes it.
//
// Resume rule (what gameplay relies on): a wait of s seconds started in frame N resumes in the first later
// frame whose scaled game time has reached (time of frame N + s), with a tolerance of 10 microseconds for
// rounding. So at a fixed 1/60 s frame, a wait of 0 (NextFrame) resumes in frame N+1 and a wait of 0.3 s in
// frame N+18. Waits run in scaled game time unless they are WaitSecondsRealtime.
//
// Write routines as member functions or free functions taking their inputs by value: a coroutine lambda
// with captures dangles once the lambda object dies.
#pragma once

#include "engine/routine/Coroutine.h"
#include <cstdint>
#include <exception>
#include <utility>

namespace ff {

class Routine {
public:
    struct promise_type {
        double waitSeconds = 0.0;
        bool realtime = false;

        Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
        co::suspend_never initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using CoHandle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(CoHandle h) : _h(h) {}
    Routine(Routine&& other) noexcept : _h(std::exchange(other._h, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (_h) _h.destroy();
            _h = std::exchange(other._h, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_h) _h.destroy();
    }

    bool Done() const { return !_h || _h.done(); }
    CoHandle Release() { return std::exchange(_h, nullptr); }

private:
    CoHandle _h;
};

struct WaitSeconds {
    float seconds;
    // Spelled out so that WaitSeconds(s) also builds where parenthesised aggregate initialisation does not (clang 14).
    WaitSeconds() = default;
    constexpr explicit WaitSeconds(float s) noexcept : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoHandle h) const noexcept {
        h.promise().waitSeconds = seconds;
        h.promise().realtime = false;
    }
    void await_resume() const noexcept {}
};

struct WaitSecondsRealtime {
    float seconds;
    WaitSecondsRealtime() = default;
    constexpr explicit WaitSecondsRealtime(float s) noexcept : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::CoHandle h) const noexcept {
        h.promise().waitSeconds = seconds;
        h.promise().realtime = true;
    }
    void await_resume() const noexcept {}
};

inline WaitSeconds NextFrame() { return WaitSeconds{0.0f}; }

}  // namespace ff
