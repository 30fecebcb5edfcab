#pragma once

#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstdlib>

namespace vantorel::fuzz {

// A broken promise of the code under test: libFuzzer reports the abort with its input.
inline void check(bool condition)
{
    if (!condition) std::abort();
}

// For targets whose code needs an application object; the faults it logs are expected here.
inline void startQuietApplication(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vantorel.*=false"));
}

} // namespace vantorel::fuzz
