#pragma once

#include <cstdint>

namespace vantorel {

// The reasons for which alerts are held back. A set, not a counter: one resume undoes any
// number of suspensions of the same reason.
class DeliverySession {
public:
    enum class Reason : std::uint8_t { systemSleep, displaySleep, inactiveSession, calendarRefresh };

    bool canPresent() const { return m_reasons == 0; }
    bool holds(Reason reason) const { return m_reasons & bit(reason); }
    void suspend(Reason reason) { m_reasons |= bit(reason); }
    void resume(Reason reason) { m_reasons &= static_cast<std::uint8_t>(~bit(reason)); }

    bool operator==(const DeliverySession&) const = default;

private:
    static std::uint8_t bit(Reason reason) { return std::uint8_t(1u << static_cast<unsigned>(reason)); }
    std::uint8_t m_reasons = 0;
};

} // namespace vantorel
