/*
 * Shows a frameless, fixed-size dialog that lists serial numbers and returns the one the user
 * picks. TKXListChooser::ChooseDevice builds a TKXListForm on the stack, fills it through
 * SetSerials, runs it with exec and reads Selected afterwards, so the form lives for one call
 * only. eventFilter watches the list for keys and its viewport for mouse releases, forwarding
 * Enter and Escape to keyPressEvent, which maps them to accept and reject, and keeping a row
 * selected whenever the list has entries.
 */
#include "device/ui/KXListe.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

TKXListForm::TKXListForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("KXListForm"));
    setWindowTitle(QString::fromUtf8("RO ZARUZOR IRE kiválasztása"));
    setFixedSize(207, 226);
    // The palette and setAutoFillBackground together paint the dialog white; without autofill the
    // window colour would not be drawn behind the child widgets.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image_USB"));
    image->setPixmap(QIcon(QStringLiteral(":/pictures/transfer/usb.svg")).pixmap(40, 40));
    image->setFixedSize(40, 40);
    auto* label = new QLabel(QString::fromUtf8("Több ZA DIRARUD készüléket talált az USB porton. Válasszon ki egy "
                                               "készüléket a szériaszám alapján:"),
                             this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    auto* caption = new QLabel(QString::fromUtf8("Sorozatszám"), this);
    caption->setObjectName(QStringLiteral("Label_Seriennummern"));
    caption->setAlignment(Qt::AlignCenter);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("FlatListBox_KXs"));
    list_->setSortingEnabled(true);
    list_->setFrameShape(QFrame::Box);
    // Both objects get the filter because mouse events over the items arrive at the viewport,
    // while key presses go to the focused list widget itself.
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);

    select_ = new QPushButton(QString::fromUtf8("Kiválasztás"), this);
    select_->setObjectName(QStringLiteral("fb_Auswaehlen"));
    select_->setFlat(true);
    cancel_ = new QPushButton(QString::fromUtf8("Kilépés"), this);
    cancel_->setObjectName(QStringLiteral("fb_Abbruch"));
    cancel_->setFlat(true);
    // Accepted is what ChooseDevice checks before reading the selection, so the select button must
    // close through accept.
    connect(select_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(image, 0, Qt::AlignTop);
    top->addWidget(label, 1);
    layout->addLayout(top);
    layout->addWidget(caption);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(select_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
}

void TKXListForm::SetSerials(const QStringList& serials) {
    list_->clear();
    // Sorting is on, so the entries land in sorted order and row 0 is the smallest serial, e.g.
    // {"B2","A1"} ends up with "A1" selected; duplicates stay as separate rows, and an empty list
    // leaves no current row, so Selected returns an empty string.
    list_->addItems(serials);
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

QString TKXListForm::Selected() const {
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->text() : QString();
}

bool TKXListForm::eventFilter(QObject* watched, QEvent* event) {
    // Keys are the form's first: Enter chooses and Escape leaves even while the list has the
    // focus.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            // Returning true stops the list from handling the same key as well; all other keys
            // still reach the list.
            return true;
        }
    }
    // Releasing the mouse over the list keeps a valid selection: with none (a click below the
    // last entry), the first entry is selected. The window stays open.
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const int row = list_->currentRow();
        // A row inside 0..count-1 whose item is not selected counts as no selection too; an empty
        // list is left alone because there is no row 0.
        if ((row < 0 || row >= list_->count() || !list_->currentItem()->isSelected()) && list_->count() > 0) {
            list_->setCurrentRow(0);
        }
    }
    // Falling through to the base filter lets the list process the release as usual.
    return QDialog::eventFilter(watched, event);
}

void TKXListForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void TKXListForm::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // Without a border of its own the window draws a thin frame, so it stands out from the
    // window below it.
    QPainter p(this);
    p.setPen(QColor(0x80, 0x80, 0x80));
    // adjusted(0, 0, -1, -1) keeps the right and bottom edges inside the widget: at 207×226 the
    // frame runs from (0,0) to (206,225).
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

std::optional<QString> TKXListChooser::ChooseDevice(const QStringList& serials) {
    // Without a given parent the active window becomes the owner; when there is none either, the
    // form has no parent.
    TKXListForm form(parent_ ? parent_ : QApplication::activeWindow());
    form.SetSerials(serials);
    // A cancelled dialog, or one accepted with nothing selected (e.g. after an empty serial list),
    // yields nullopt, so a caller never receives an empty serial.
    if (form.exec() != QDialog::Accepted || form.Selected().isEmpty())
        return std::nullopt;
    return form.Selected();
}
