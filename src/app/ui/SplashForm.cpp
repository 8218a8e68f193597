/*
 * Builds the borderless, always-on-top start window around an about panel at a fixed size, centred
 * on the primary screen; ShowNow makes it visible and painted before the start goes on.
 */
#include "app/ui/SplashForm.h"

#include "app/ui/AboutPanel.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

TSplashForm::TSplashForm() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SplashForm"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    panel_ = new TAboutPanel(QStringLiteral("Software..."), this);
    layout->addWidget(panel_);
    setFixedSize(430, 219);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TSplashForm::ShowNow() {
    show();
    raise();
    repaint();
    // Handles the pending paint and other non-input events now, so the window appears at once;
    // clicks and keys are not handled in this call.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
