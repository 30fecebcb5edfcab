#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

namespace vantorel {

// Runs one refresh at a time. Requests that arrive while a refresh runs cause exactly one more
// run, and every caller resumes only when the running task has ended, so each caller sees a
// refresh that began after its request. Main thread only.
class RefreshCoordinator {
public:
    using Operation = std::function<QCoro::Task<>()>;

    RefreshCoordinator();
    // Does not cancel a running task: the task keeps its own state and ends on its own.
    ~RefreshCoordinator();
    RefreshCoordinator(const RefreshCoordinator&) = delete;
    RefreshCoordinator& operator=(const RefreshCoordinator&) = delete;

    // A call that joins a running task does not run its own operation: the task repeats the one
    // it was started with, so an owner passes the same operation every time.
    QCoro::Task<> perform(Operation operation);

private:
    struct Run;
    struct RunEnd;
    struct State;
    static QCoro::Task<> loop(std::shared_ptr<State> state, std::shared_ptr<Run> run, Operation operation);

    std::shared_ptr<State> m_state;
};

} // namespace vantorel
