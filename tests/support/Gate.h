#pragma once

#include <coroutine>
#include <utility>
#include <vector>

namespace vantorel::test {

// Holds every coroutine that waits on it until the test opens it.
class Gate {
public:
    struct Awaiter {
        Gate* gate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { gate->m_waiting.push_back(h); }
        void await_resume() const noexcept { }
    };
    Awaiter wait() { return Awaiter { this }; }
    bool hasWaiter() const { return !m_waiting.empty(); }
    void open()
    {
        for (std::coroutine_handle<> h : std::exchange(m_waiting, {}))
            h.resume();
    }

private:
    std::vector<std::coroutine_handle<>> m_waiting;
};

} // namespace vantorel::test
