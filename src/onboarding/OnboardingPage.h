#pragma once

#include <QtGlobal>
#include <algorithm>

namespace vantorel {

// The first-run flow's pages, in the order the user meets them.
enum class OnboardingPage { welcome, connections, sound, preview, ready };

namespace OnboardingPages {

inline constexpr int count = int(OnboardingPage::ready) + 1;

// The page of a saved step: the step counts the pages from the first; one out of range is the
// nearest page.
constexpr OnboardingPage at(qint64 step)
{
    return OnboardingPage(std::clamp<qint64>(step, 0, count - 1));
}

} // namespace OnboardingPages

} // namespace vantorel
