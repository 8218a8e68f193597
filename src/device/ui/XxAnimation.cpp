/*
 * Draws an instrument, a cable and a computer screen and animates them for each transfer state,
 * driven by a frame counter and a QTimer. SetState resets the counter and starts the timer for
 * every state but waiting; Step advances the counter on each tick and requests a repaint;
 * paintEvent draws purely from state_ and frame_. Looping states wrap the counter, while done and
 * error climb from frame 1 to FrameCount - 1 and then stop the timer, so their last picture stays
 * on screen.
 */
#include "device/ui/XxAnimation.h"

#include "device/XxConsts.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

using enum TXxState;

TXxAnimation::TXxAnimation(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Animate"));
    timer_.setInterval(FrameMs);
    connect(&timer_, &QTimer::timeout, this, &TXxAnimation::Step);
    // Waiting never starts the timer, so a new widget shows a still picture and gets no ticks.
    SetState(xsWaiting);
}

void TXxAnimation::SetState(TXxState state) {
    state_ = state;
    setToolTip(XxTexts::StateText(state));
    timer_.stop();
    const bool once = state == xsDone || state == xsError;
    // Done and error begin at frame 1 so their tick or cross appears at once at 1/11 of full size
    // rather than at zero size.
    frame_ = once ? 1 : 0;
    if (state != xsWaiting)
        timer_.start();
    update();
}

void TXxAnimation::Step() {
    const bool once = state_ == xsDone || state_ == xsError;
    if (once) {
        // With FrameCount 12 a one-shot state steps from 1 to 11, ten ticks of 90 ms, then stops;
        // no repaint is needed because frame_ did not change.
        if (frame_ + 1 >= FrameCount) {
            timer_.stop();
            return;
        }
        ++frame_;
    } else {
        // Looping states wrap from 11 back to 0.
        frame_ = (frame_ + 1) % FrameCount;
    }
    update();
}

namespace {
void DrawInstrument(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(0x6b, 0x54, 0x00), 1.2));
    p.setBrush(QColor(0xf0, 0xc4, 0x19));
    p.drawRoundedRect(r, 3, 3);
    p.setBrush(QColor(0xcf, 0xe6, 0xd2));
    p.drawRect(QRectF(r.left() + 3, r.top() + 4, r.width() - 6, r.height() * 0.3));
    p.setBrush(QColor(0x6b, 0x54, 0x00));
    p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.66), 2.4, 2.4);
}

void DrawComputer(QPainter& p, const QRectF& screen) {
    p.setPen(QPen(QColor(0x33, 0x41, 0x4f), 1.2));
    p.setBrush(QColor(0xdf, 0xe7, 0xf0));
    p.drawRect(screen);
    p.drawLine(QPointF(screen.center().x(), screen.bottom()), QPointF(screen.center().x(), screen.bottom() + 5));
    p.drawLine(QPointF(screen.center().x() - 7, screen.bottom() + 5),
               QPointF(screen.center().x() + 7, screen.bottom() + 5));
}
} // namespace

void TXxAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width(), h = height();
    const QRectF instrument(4, 4, 18, h - 8);
    const QRectF screen(w - 34, 6, 28, h - 20);
    const qreal cableY = h / 2;
    // At the 96×40 size hint the instrument's right edge is 22, so x0 = 25; the screen's left edge
    // is 62, so x1 = 59; the cable lies at y 20 and spans 34 px.
    const qreal x0 = instrument.right() + 3, x1 = screen.left() - 3;

    DrawInstrument(p, instrument);
    DrawComputer(p, screen);

    // The cable, broken in the middle once an error is shown.
    const bool broken = state_ == xsError;
    p.setPen(QPen(QColor(0x55, 0x60, 0x6b), 1.6));
    if (broken) {
        const qreal mid = (x0 + x1) / 2;
        // The two pieces leave an 8 px gap around the middle, and the right piece starts 2 px
        // lower so the break looks kinked.
        p.drawLine(QPointF(x0, cableY), QPointF(mid - 4, cableY));
        p.drawLine(QPointF(mid + 4, cableY + 2), QPointF(x1, cableY));
    } else {
        p.drawLine(QPointF(x0, cableY), QPointF(x1, cableY));
    }

    // Data travelling along the cable.
    const int dots = 4;
    const qreal span = x1 - x0;
    // The loop condition draws no dots at all for error and done; converting skips every dot
    // through continue.
    for (int i = 0; i < dots && state_ != xsError && state_ != xsDone; ++i) {
        // The four dots sit a quarter apart and each moves one quarter over a full loop, e.g.
        // receiving dot 0 at frame 6 has t = 0.125, so x = 25 + 0.125 × 34 = 29.25.
        qreal t = (i + frame_ / qreal(FrameCount)) / dots;
        QColor color(0x9a, 0xa4, 0xae);
        if (state_ == xsReceiving) {
            color = QColor(0x2f, 0x74, 0xc0);
        } else if (state_ == xsSending) {
            color = QColor(0x23, 0x91, 0x3a);
            // Reversing t makes the sending dots run from the screen towards the instrument.
            t = 1 - t;
        } else if (state_ == xsConverting) {
            continue;
        } else {
            // Waiting keeps grey dots fixed at t = 0.125, 0.375, 0.625 and 0.875.
            t = (i + 0.5) / dots;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(x0 + t * span, cableY), 2.3, 2.3);
    }

    // Converting: a turning arc on the PC screen.
    if (state_ == xsConverting) {
        p.setPen(QPen(QColor(0x2f, 0x74, 0xc0), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QRectF arc = screen.adjusted(8, 4, -8, -4);
        // Angles are in 1/16 degree: each frame moves the start by -480, i.e. 30° clockwise, so
        // twelve frames make one full turn; the arc covers 270°.
        p.drawArc(arc, -frame_ * 360 * 16 / FrameCount, 270 * 16);
    }

    // Done: a tick that grows over the frames; error: a cross that grows.
    const qreal grown = qreal(frame_) / (FrameCount - 1);
    const QPointF c(w / 2, cableY);
    if (state_ == xsDone) {
        QPainterPath tick;
        tick.moveTo(c + QPointF(-8, 0));
        tick.lineTo(c + QPointF(-2, 7));
        tick.lineTo(c + QPointF(10, -9));
        p.setPen(QPen(QColor(0x23, 0x91, 0x3a), 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // Scaling about c makes the tick grow out of the cable's midpoint instead of from the
        // widget's top-left corner.
        p.drawPath(QTransform().translate(c.x(), c.y()).scale(grown, grown).translate(-c.x(), -c.y()).map(tick));
    } else if (state_ == xsError) {
        const qreal s = 8 * grown;
        p.setPen(QPen(QColor(0xd0, 0x2a, 0x20), 3.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-s, -s), c + QPointF(s, s));
        p.drawLine(c + QPointF(s, -s), c + QPointF(-s, s));
    }
}
