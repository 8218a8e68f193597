#pragma once
#include <QDialog>
#include <QPoint>

class TAboutPanel;

// The about box: a dialog without a caption bar, centred on its owner, that can be dragged by
// any point of its surface. OK (the default button) closes it.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);
    TAboutPanel* Panel() const { return panel_; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TAboutPanel* panel_ = nullptr;
    QPoint dragOffset_;
    bool dragging_ = false;
};
