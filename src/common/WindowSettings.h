#pragma once
// Sizes and places of windows that the program remembers across starts, per user: values of the
// key "Windows" of the program's settings (TAMVIK_HOME moves them with the other settings).
#include <QByteArray>
#include <QList>
#include <QString>

class SettingsStore;

namespace WindowSettings {
inline constexpr const char* Key = "Windows";

// Value names.
inline constexpr const char* MainFormGeometry = "MainForm.Geometry"; // QWidget::saveGeometry
inline constexpr const char* MainFormState = "MainForm.State";       // QMainWindow::saveState
inline constexpr const char* HeaderGridColumns = "HeadersDBGridEh.Columns";
inline constexpr const char* SeriesTreeWidth = "SeriesTree.Width";

// A binary state (kept as base64 text); empty when none was stored.
QByteArray State(const SettingsStore& settings, const char* name);
void SetState(SettingsStore& settings, const char* name, const QByteArray& state);

// A list of sizes in pixels (kept as "120;80;64"); empty when none was stored or the text is
// not such a list.
QList<int> Sizes(const SettingsStore& settings, const char* name);
void SetSizes(SettingsStore& settings, const char* name, const QList<int>& sizes);
} // namespace WindowSettings
