#pragma once

class QWidget;

namespace atalaya {

// While a task runs its pages are locked: nothing on them can start or change anything. What
// reports on the task (the status group, the progress bar, the logs) stays enabled, so it can
// still be read, scrolled and copied while the task runs.

// Marks a widget as one that reports: a lock never disables it.
void KeepReadableWhenLocked(QWidget* widget);

// Disables every control of the page but its reports, or enables again what the lock disabled.
// Controls that were disabled for reasons of their own stay as they were.
void SetPageLocked(QWidget* page, bool locked);
bool IsPageLocked(const QWidget* page);

}  // namespace atalaya
