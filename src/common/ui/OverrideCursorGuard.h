#pragma once

// Shows the hourglass cursor for its lifetime; the normal cursor comes back on every way out.
class OverrideCursorGuard {
public:
    OverrideCursorGuard();
    ~OverrideCursorGuard();
    OverrideCursorGuard(const OverrideCursorGuard&) = delete;
    OverrideCursorGuard& operator=(const OverrideCursorGuard&) = delete;
};
