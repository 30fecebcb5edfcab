#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/TimePoint.h"

#include <QList>
#include <functional>

namespace vantorel {

// What the application model needs of the priority classifier.
class PriorityGrader {
public:
    virtual ~PriorityGrader() = default;
    // A copy carrying the grade of its title.
    virtual AlertOccurrence applying(const AlertOccurrence& occurrence) const = 0;
    // `applying` with the grades as they stand now, for a worker thread: the function shares
    // nothing with the grader, and answers as `applying` does until `revision` changes.
    virtual std::function<AlertOccurrence(const AlertOccurrence&)> snapshot() const = 0;
    // Starts grading in the background; returns at once. The occurrences are the items of the
    // upcoming window, graded or not (a grade changes neither title nor date), in list order.
    virtual void prepare(const QList<const AlertOccurrence*>& occurrences, TimePoint now) = 0;
    virtual void cancel() = 0;
    // Changes whenever `applying` may answer differently for an occurrence it answered before.
    virtual quint64 revision() const = 0;
};

} // namespace vantorel
