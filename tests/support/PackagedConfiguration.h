#pragma once

#include "sources/AppConfiguration.h"

// What a packager's AppConfig.json may give the Help items: a support address, a web site (its
// "privacy" and "terms" pages), or both. The build itself ships neither.
namespace vantorel::test::packaged {

inline const AppConfiguration::Values supportAddress { { AppConfiguration::supportEmailKey, "help@example.com" } };
inline const AppConfiguration::Values webSite { { AppConfiguration::webURLKey, "https://www.example.com" } };
inline const AppConfiguration::Values both { { AppConfiguration::supportEmailKey, "help@example.com" },
    { AppConfiguration::webURLKey, "https://www.example.com" } };

} // namespace vantorel::test::packaged
