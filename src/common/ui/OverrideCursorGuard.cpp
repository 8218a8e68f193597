/*
 * Pushes the wait cursor on Qt's override-cursor stack when built and pops it when destroyed, so
 * nested guards unwind in order.
 */
#include "common/ui/OverrideCursorGuard.h"

#include <QApplication>
#include <QCursor>

OverrideCursorGuard::OverrideCursorGuard() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

OverrideCursorGuard::~OverrideCursorGuard() { QApplication::restoreOverrideCursor(); }
