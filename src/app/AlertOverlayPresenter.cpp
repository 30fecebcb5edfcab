/*
 * Stands between the application and the alert overlay. It forwards queue and display calls
 * unchanged and exposes its own callbacks, which the overlay's callbacks reach through lambdas
 * bound to this presenter. Clearing them in the destructor keeps the overlay from calling a
 * presenter that is gone.
 */
#include "app/AlertOverlayPresenter.h"

#include "alert/AlertOverlay.h"

namespace vantorel {

namespace {

// The answer to a reminder completion nobody handles: it finishes at once with false, so the
// reminder counts as not completed.
QCoro::Task<bool> refused()
{
    co_return false;
}

} // namespace

AlertOverlayPresenter::AlertOverlayPresenter(AlertOverlay& overlay)
    : m_overlay(overlay)
{
    // Read at the moment of each answer, so that whoever sets them later is reached.
    m_overlay.onDismiss = [this](const AlertOccurrence& occurrence) {
        if (onDismiss) onDismiss(occurrence);
    };
    m_overlay.onSnooze = [this](const AlertOccurrence& occurrence, qint64 minutes) {
        if (onSnooze) onSnooze(occurrence, minutes);
    };
    m_overlay.onSnoozeUntil = [this](const AlertOccurrence& occurrence, TimePoint until) {
        if (onSnoozeUntil) onSnoozeUntil(occurrence, until);
    };
    m_overlay.onCompleteReminder = [this](AlertOccurrence occurrence) {
        return onCompleteReminder ? onCompleteReminder(std::move(occurrence)) : refused();
    };
}

AlertOverlayPresenter::~AlertOverlayPresenter()
{
    // The lambdas hold `this`; left in place they would outlive the presenter.
    m_overlay.onDismiss = nullptr;
    m_overlay.onSnooze = nullptr;
    m_overlay.onSnoozeUntil = nullptr;
    m_overlay.onCompleteReminder = nullptr;
}

void AlertOverlayPresenter::enqueue(const AlertOccurrence& occurrence)
{
    m_overlay.enqueue(occurrence);
}

void AlertOverlayPresenter::reconcileScheduled(const QList<AlertOccurrence>& occurrences)
{
    m_overlay.reconcileScheduled(occurrences);
}

std::optional<AlertOccurrence> AlertOverlayPresenter::current() const
{
    return m_overlay.currentOccurrence();
}

void AlertOverlayPresenter::rebuild()
{
    m_overlay.rebuild();
}

void AlertOverlayPresenter::hideAll()
{
    m_overlay.hideAll();
}

} // namespace vantorel
