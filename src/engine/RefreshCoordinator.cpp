#include "engine/RefreshCoordinator.h"

#include <coroutine>
#include <utility>
#include <vector>

namespace vantorel {

// One task of the run loop and the callers waiting for it to end.
struct RefreshCoordinator::Run {
    bool finished = false;
    std::vector<std::coroutine_handle<>> waiters;
};

// Waits for the end of a run. Holds a plain pointer on purpose: with g++ 12, an awaiter owning a
// shared pointer was destroyed twice, and the run awaited by reference never resumed its callers.
struct RefreshCoordinator::RunEnd {
    Run* run;

    bool await_ready() const noexcept { return run->finished; }
    void await_suspend(std::coroutine_handle<> caller) const { run->waiters.push_back(caller); }
    void await_resume() const noexcept { }
};

// Shared with the running task, so that the task outlives a destroyed coordinator safely.
struct RefreshCoordinator::State {
    bool pending = false;
    std::shared_ptr<Run> run;
};

RefreshCoordinator::RefreshCoordinator()
    : m_state(std::make_shared<State>())
{
}

RefreshCoordinator::~RefreshCoordinator() = default;

QCoro::Task<> RefreshCoordinator::perform(Operation operation)
{
    const std::shared_ptr<State> state = m_state;
    state->pending = true;
    std::shared_ptr<Run> run = state->run;
    if (!run) {
        run = std::make_shared<Run>();
        state->run = run;
        // Starts at once and runs until the operation first suspends; it ends on its own.
        loop(state, run, std::move(operation));
    }
    // The local keeps the run alive until this caller is resumed.
    co_await RunEnd { run.get() };
}

QCoro::Task<> RefreshCoordinator::loop(
    std::shared_ptr<State> state, std::shared_ptr<Run> run, Operation operation)
{
    do {
        state->pending = false;
        co_await operation();
    } while (state->pending);
    // No suspension between the last check and clearing the run: a later request starts anew.
    state->run.reset();
    run->finished = true;
    const auto waiters = std::exchange(run->waiters, {});
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

} // namespace vantorel
