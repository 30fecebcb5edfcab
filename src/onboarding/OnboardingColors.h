#pragma once

#include <QColor>

// The system colours the first-run flow's tiles and symbols use.
namespace vantorel::OnboardingColors {

inline const QColor red { 0xff, 0x3b, 0x30 };
inline const QColor orange { 0xff, 0x95, 0x00 };
inline const QColor pink { 0xff, 0x2d, 0x55 };
inline const QColor blue { 0x00, 0x7a, 0xff };
inline const QColor gray { 0x8e, 0x8e, 0x93 };
inline const QColor teal { 0x30, 0xb0, 0xc7 };
inline const QColor green { 0x34, 0xc7, 0x59 };

} // namespace vantorel::OnboardingColors
