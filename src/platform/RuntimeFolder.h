#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace vantorel {

// The user's runtime folder, XDG_RUNTIME_DIR, as the XDG base directory rules have it: a relative
// path there is invalid and ignored, as if the variable were not set.
namespace RuntimeFolder {

// XDG_RUNTIME_DIR when it is an absolute path; empty otherwise.
QString of(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Why XDG_RUNTIME_DIR is ignored, when it is set to a relative path; empty otherwise.
QString ignoredBecause(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Unsets a relative XDG_RUNTIME_DIR, and logs that it is ignored: the toolkit and the bus library
// read it themselves, and would take it from the working folder, where a later launch or a
// command started elsewhere does not look. Call before any thread starts.
void ignoreRelative();

} // namespace RuntimeFolder

} // namespace vantorel
