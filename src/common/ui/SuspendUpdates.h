#pragma once
#include <QPointer>
#include <QWidget>

// Display updates of a widget are suspended for the lifetime of the object and return to what
// they were on every way out.
class SuspendUpdates {
public:
    explicit SuspendUpdates(QWidget* widget) : widget_(widget), was_(widget->updatesEnabled()) {
        widget_->setUpdatesEnabled(false);
    }
    ~SuspendUpdates() {
        if (widget_)
            widget_->setUpdatesEnabled(was_);
    }
    SuspendUpdates(const SuspendUpdates&) = delete;
    SuspendUpdates& operator=(const SuspendUpdates&) = delete;

private:
    QPointer<QWidget> widget_;
    bool was_;
};
