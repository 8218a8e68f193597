#pragma once
#include <QWidget>

class TAboutPanel;

// The window shown during the start: no border, always on top, centred on the screen.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    TSplashForm();
    TAboutPanel* Panel() const { return panel_; }
    // Shows the window and paints it at once, before the start goes on.
    void ShowNow();

private:
    TAboutPanel* panel_ = nullptr;
};
