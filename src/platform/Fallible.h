#pragma once

#include <QString>
#include <expected>

namespace vantorel {

// What a platform call that can fail gives back: its value, or why it failed. The why is words
// fit for a log line or a message (what was attempted, on which path or service, and what the
// system said), unless the caller must tell failures apart, when it is a type that says which.
template <typename T = void, typename Why = QString>
using Fallible = std::expected<T, Why>;

} // namespace vantorel
