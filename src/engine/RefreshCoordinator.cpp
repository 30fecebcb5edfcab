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

// Shared with the running task, so that the task outlives a destroyed coordinator safely.
struct RefreshCoordinator::State {
    bool pending = false;
    std::shared_ptr<Run> run;
};

namespace {

struct RunEnd {
    std::shared_ptr<void> keepAlive;
    bool* finished;
    std::vector<std::coroutine_handle<>>* waiters;

    bool await_ready() const noexcept { return *finished; }
    void await_suspend(std::coroutine_handle<> caller) { waiters->push_back(caller); }
    void await_resume() const noexcept { }
};

} // namespace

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
    co_await RunEnd { run, &run->finished, &run->waiters };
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
