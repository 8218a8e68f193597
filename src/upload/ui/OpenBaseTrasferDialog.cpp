/*
 * Asks whether to create a new job database, open an existing one or give up, using three buttons
 * whose results are the TResult codes rather than plain accept or reject. New ends the dialog with
 * mrYes (6), Open with mrOk (1) and Quit with mrCancel (2). Quit is the default button and takes
 * focus at every showing. Closing through the title bar or Escape goes through QDialog::reject and
 * returns 0, which matches none of the three codes.
 */
#include "upload/ui/OpenBaseTrasferDialog.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TOpenBaseTrasferForm::TOpenBaseTrasferForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("OpenBaseTrasferForm"));
    setWindowTitle(QString::fromUtf8("Készülék-kommunikáció"));

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    // The SVG icon is rendered as a 48×48 pixmap.
    image->setPixmap(QIcon(QStringLiteral(":/pictures/GetDataAction.svg")).pixmap(48, 48));
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setText(QString::fromUtf8("Az adatátvitelhez egy adat szükséges.\nAkarja (ÚJ)- ként "
                                     "létrehozni vagy az adatot\na már meglévok közé írja "
                                     "(Megnyitás)?"));

    new_ = new QPushButton(QString::fromUtf8("&Új"), this);
    new_->setObjectName(QStringLiteral("BitBtn3"));
    new_->setIcon(QIcon(QStringLiteral(":/pictures/CreateNewAction.svg")));
    open_ = new QPushButton(QString::fromUtf8("&Megnyitás"), this);
    open_->setObjectName(QStringLiteral("BitBtn2"));
    open_->setIcon(QIcon(QStringLiteral(":/pictures/OpenDatabaseAction.svg")));
    cancel_ = new QPushButton(QString::fromUtf8("&Kilépés"), this);
    cancel_->setObjectName(QStringLiteral("BitBtn1"));
    cancel_->setIcon(QIcon(QStringLiteral(":/pictures/transfer/line2.svg")));
    // Makes Enter answer with mrCancel.
    cancel_->setDefault(true);
    // done() with these codes makes exec() return them. mrOk equals QDialog::Accepted (1).
    connect(new_, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(open_, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancel_, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(image, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addWidget(label, 1);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(new_);
    buttons->addWidget(open_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    // Fixed after the layout is complete, so the three-line text fits and the dialog cannot be
    // resized.
    setFixedSize(sizeHint());
}

void TOpenBaseTrasferForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Set after the base show so that focus lands on Quit and not on the first button in the
    // layout, New.
    cancel_->setFocus();
}
