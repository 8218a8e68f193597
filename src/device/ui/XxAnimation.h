#pragma once
// The animation of the progress window: the instrument, the cable and the PC, drawn for each
// state of a transfer. Waiting shows a still picture; receiving, sending and converting loop;
// done and error play once from their second frame and stay on their last frame.
#include "device/XxStatus.h"

#include <QTimer>
#include <QWidget>

class TXxAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameCount = 12;
    static constexpr int FrameMs = 90;

    explicit TXxAnimation(QWidget* parent = nullptr);

    // Loads the animation of a state and starts it as the state plays it; the hint becomes the
    // state's text.
    void SetState(TXxState state);
    TXxState State() const { return state_; }
    int Frame() const { return frame_; }
    bool Playing() const { return timer_.isActive(); }
    // Moves to the next frame (the timer calls it).
    void Step();

    QSize sizeHint() const override { return {96, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TXxState state_ = TXxState::xsWaiting;
    int frame_ = 0;
    QTimer timer_;
};
