/*
 * Builds a form of six line edits, one for each AddressFields entry, and fills them from the
 * address book's current row. On OK it writes back only the boxes whose text differs and then
 * posts the row. edits_ is indexed in AddressFields order, which Edit relies on to find a box by
 * its field name. Closing by reject cancels the pending insert or edit.
 */
#include "addressbook/ui/AddressEntryDialog.h"

#include "addressbook/AddressBook.h"
#include "common/AppError.h"
#include "common/Prompts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TaddressbookdialogForm::TaddressbookdialogForm(TAddressBook& book, Prompts& prompts, QWidget* parent)
    : QDialog(parent), book_(book), prompts_(prompts) {
    setObjectName(QStringLiteral("addressbookdialogForm"));
    setWindowTitle(QStringLiteral("Új cím bevitele..."));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* form = new QFormLayout;
    const QStringList labels = {
        QStringLiteral("Megrendelo neve:"), QStringLiteral("Utca:"), QStringLiteral("Irányítószám:"),
        QStringLiteral("Helység:"),         QStringLiteral("Tel.:"), QStringLiteral("Fax:")};
    // Assumes that labels and AddressFields hold the same six fields in the same order: label i
    // captions the box of field i.
    for (int i = 0; i < 6; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(AddressFields[i] + QStringLiteral("Edit"));
        edit->setMinimumWidth(260);
        const QVariant value = book_.Value(AddressFields[i]);
        edit->setText(value.isNull() ? QString() : value.toString());
        form->addRow(labels[i], edit);
        edits_[static_cast<size_t>(i)] = edit;
    }
    // The postal code: digits only, at most six; Backspace and Escape act as usual.
    QLineEdit* plz = Edit(QStringLiteral("PLZ"));
    plz->setAlignment(Qt::AlignRight);
    plz->setMaxLength(6);
    // The validator refuses any input that would hold a non-digit or a seventh digit. An empty
    // code is accepted.
    plz->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), plz));
    plz->setMaximumWidth(80);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Megszakítás"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // A fixed dialog border.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QLineEdit* TaddressbookdialogForm::Edit(const QString& field) const {
    const int i = static_cast<int>(AddressFields.indexOf(field));
    // A name outside AddressFields gives nullptr.
    return i < 0 ? nullptr : edits_[static_cast<size_t>(i)];
}

void TaddressbookdialogForm::accept() {
    // In browse state there is no pending insert or edit, so OK only closes the dialog.
    if (book_.State() != TAddressBook::rsBrowse) {
        // A box the user left as it was keeps the column's value (NULL stays NULL).
        for (int i = 0; i < 6; ++i) {
            const QVariant value = book_.Value(AddressFields[i]);
            const QString text = edits_[static_cast<size_t>(i)]->text();
            if (text != (value.isNull() ? QString() : value.toString()))
                book_.SetValue(AddressFields[i], text);
        }
        try {
            // On failure, return skips QDialog::accept. The dialog stays open with the user's
            // text, and the values already set stay on the row for another try.
            book_.PostEntry();
        } catch (const EAppError& e) {
            prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
            return;
        }
    }
    QDialog::accept();
}

void TaddressbookdialogForm::reject() {
    // Cancel runs before closing, so the row the caller appended or put into edit is dropped on
    // Cancel, Escape or the close box alike.
    book_.Cancel();
    QDialog::reject();
}
