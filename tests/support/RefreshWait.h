#pragma once

#include "app/AppModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace vantorel::test {

// Lets a refresh still running (a folder read on the workers, say) come to its end before the
// model goes, so that no task is left waiting for an answer that can no longer arrive.
inline void finishRefreshes(const AppModel& model)
{
    QDeadlineTimer deadline(10'000);
    while (model.isRefreshing() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (model.isRefreshing()) QThread::msleep(1);
    }
}

} // namespace vantorel::test
