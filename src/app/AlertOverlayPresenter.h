#pragma once

#include "app/AlertPresenter.h"

namespace vantorel {

class AlertOverlay;

// The full-screen alert as the application model sees it: calls go to the overlay, and the
// overlay's answers come back through this presenter's callbacks.
class AlertOverlayPresenter final : public AlertPresenter {
public:
    // `overlay` must outlive the presenter; the presenter owns the overlay's callbacks.
    explicit AlertOverlayPresenter(AlertOverlay& overlay);
    ~AlertOverlayPresenter() override;

    void enqueue(const AlertOccurrence& occurrence) override;
    void reconcileScheduled(const QList<AlertOccurrence>& occurrences) override;
    std::optional<AlertOccurrence> current() const override;
    void rebuild() override;
    void hideAll() override;

private:
    AlertOverlay& m_overlay;
};

} // namespace vantorel
