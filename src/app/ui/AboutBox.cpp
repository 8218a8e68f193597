/*
 * Builds a frameless about dialog around an about panel and adds a right-aligned default OK button
 * to the panel's outer layout. Each time it is shown, it centres itself on the owner's top-level
 * window. A left-button press records the offset from the frame's corner, and the following moves
 * drag the dialog by that offset.
 */
#include "app/ui/AboutBox.h"

#include "app/ui/AboutPanel.h"
#include "common/VersionInfo.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowTitle(VersionTexts::AboutCaption());
    setObjectName(QStringLiteral("AboutBox"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    panel_ = new TAboutPanel(QStringLiteral("Software a..."), this);
    layout->addWidget(panel_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), panel_);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    // The right and bottom margins keep OK off the panel's raised edge.
    buttons->setContentsMargins(0, 0, 14, 10);
    panel_->OuterLayout()->addLayout(buttons);
    // The fixed size is the layout's hint, but never smaller than 430 by 250.
    setFixedSize(sizeHint().expandedTo(QSize(430, 250)));
}

void TAboutBox::showEvent(QShowEvent* event) {
    if (QWidget* owner = parentWidget()) {
        const QRect g = owner->window()->frameGeometry();
        move(g.center() - rect().center());
    }
    QDialog::showEvent(event);
}

void TAboutBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        // Stores the press point relative to the frame's top-left, so the dialog keeps its grip
        // point while dragged.
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void TAboutBox::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    // A move without the left button held ends any drag that is still marked.
    dragging_ = false;
    QDialog::mouseMoveEvent(event);
}
