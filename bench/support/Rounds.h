// What the benchmarks that set a figure against a reference share: rounds in turn, their median,
// and ending a program they started.
#pragma once

#include <QProcess>
#include <algorithm>
#include <vector>

namespace vantorel::bench {

// Runs the two rounds, the reference first in every other call, so that neither always meets a
// machine warmed (or disturbed) by the other.
template <typename Reference, typename Ours>
void alternately(bool& referenceFirst, const Reference& reference, const Ours& ours)
{
    if (referenceFirst) {
        reference();
        ours();
    } else {
        ours();
        reference();
    }
    referenceFirst = !referenceFirst;
}

inline double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Asks `program` to end, and ends it when it does not within 15 s.
inline void stop(QProcess& program)
{
    if (program.state() == QProcess::NotRunning) return;
    program.terminate();
    if (!program.waitForFinished(15'000)) {
        program.kill();
        program.waitForFinished(5'000);
    }
}

} // namespace vantorel::bench
