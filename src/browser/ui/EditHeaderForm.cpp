/*
 * Builds and runs the header editing dialog on the header query's current data. The constructor
 * fills read-only labels from the header and lookup queries, loads the customer's address through
 * the details_ query, and wires the customer picker, the comment box and the result buttons to
 * handlers that update edit_ and set changed_. Picking a customer copies it into the job database
 * and reruns details_, while typing an unknown name offers to add it to the address book. done
 * posts edit_ through the database command on OK, and otherwise asks before dropping changes.
 */
#include "browser/ui/EditHeaderForm.h"

#include "addressbook/AddressBook.h"
#include "addressbook/CustomerId.h"
#include "addressbook/ui/AddressEntryDialog.h"
#include "addressbook/ui/CustomerPicker.h"
#include "common/AppError.h"
#include "common/DateTimeValue.h"
#include "common/Prompts.h"
#include "help/HelpTopics.h"
#include "help/ui/ContextHelp.h"
#include "jobdb/JobDatabase.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A null value becomes an empty string; any other value goes through toString.
QString Text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// The text of the row of `lookup` whose `key` column equals `id`.
QString LookUp(const DbQuery& lookup, const char* key, const char* column, int id) {
    // Scans the rows in order and returns the first match; an inactive query, a missing key or
    // value column, or an id no row holds all give an empty text.
    const int k = lookup.FieldIndex(QLatin1String(key));
    const int c = lookup.FieldIndex(QLatin1String(column));
    if (!lookup.Active() || k < 0 || c < 0)
        return QString();
    for (int row = 0; row < lookup.RecordCount(); ++row)
        if (lookup.Value(row, k).toInt() == id)
            return Text(lookup.Value(row, c));
    return QString();
}

// Keys that the comment takes also when it is full.
bool MovesOrDeletes(int key) {
    // The event filter lets these keys through even when the comment is at MaxCommentLength, so a
    // full comment can still be navigated and shortened.
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete: return true;
    default: return false;
    }
}
} // namespace

// edit_ is built from db.HeadersQuery; details_ is a query on the users table with a user_id
// parameter, run on the job database's connection.
TEditheaderForm::TEditheaderForm(TJobDatabase& db, TAddressBook& book, Prompts& prompts, QWidget* parent)
    : QDialog(parent), db_(db), book_(book), prompts_(prompts), edit_(db.HeadersQuery),
      details_(db.Connection(), {QStringLiteral("select * from users"), QStringLiteral("where user_id=:user_id")}) {
    setObjectName(QStringLiteral("EditheaderForm"));
    setWindowTitle(QStringLiteral("Mérési adatok szerkesztése (Vevo adatok felvétele)"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Makes a selectable value label with an object name, so that RerunDetails and ValueLabel can
    // find it again by that name.
    auto value = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    const DbQuery& headers = db_.HeadersQuery;
    auto* top = new QFormLayout;
    QLabel* date = value("DateValue");
    const QVariant headDate = headers.FieldByName(QStringLiteral("head_date"));
    // A null or zero head_date leaves the date blank instead of formatting day zero.
    date->setText(headDate.isNull() || headDate.toDouble() == 0 ? QString() : SeriesDateText(headDate.toDouble()));
    top->addRow(QStringLiteral("Dátum:"), date);
    firstKind_ = new QLabel(this);
    secondKind_ = new QLabel(this);
    QLabel* mastp = value("MastpValue");
    // Both labels look up edit_.ParamId in PrufParamsQuery, one showing its prufung column and the
    // other its leitung column.
    mastp->setText(LookUp(db_.PrufParamsQuery, "param_id", "prufung", edit_.ParamId));
    QLabel* gastp = value("GastpValue");
    gastp->setText(LookUp(db_.PrufParamsQuery, "param_id", "leitung", edit_.ParamId));
    top->addRow(firstKind_, mastp);
    top->addRow(secondKind_, gastp);
    QLabel* project = value("ProjectValue");
    project->setText(Text(headers.FieldByName(QStringLiteral("project_number"))).trimmed());
    top->addRow(QStringLiteral("Projekt szám:"), project);

    auto* customer = new QGroupBox(QStringLiteral(" Megrendelo "), this);
    auto* customerForm = new QFormLayout(customer);
    picker_ = new TCustomerPicker(book_, customer);
    picker_->setMinimumWidth(300);
    customerForm->addRow(QStringLiteral("Név:"), picker_);
    // These five labels start empty; RerunDetails fills them, finding them by these object names,
    // so the names must match there.
    customerForm->addRow(QStringLiteral("Utca:"), value("StreetValue"));
    customerForm->addRow(QStringLiteral("Irányítószám:"), value("PLZValue"));
    customerForm->addRow(QStringLiteral("Helység:"), value("OrtValue"));
    customerForm->addRow(QStringLiteral("Tel.:"), value("TelephonValue"));
    customerForm->addRow(QStringLiteral("Fax:"), value("FaxValue"));

    comment_ = new QPlainTextEdit(this);
    comment_->setObjectName(QStringLiteral("CommentMemo"));
    comment_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    comment_->setPlainText(edit_.Comment);
    comment_->setMaximumHeight(comment_->fontMetrics().height() * 4 + 12);
    // The filter blocks line breaks and typing past the limit; CommentChanged cleans up text that
    // arrives by other paths, such as a paste.
    comment_->installEventFilter(this);
    remaining_ = new QLabel(this);
    remaining_->setObjectName(QStringLiteral("RemainingLabel"));
    remaining_->setText(RemainingCharsText(static_cast<int>(edit_.Comment.size())));

    resultGroup_ = new QGroupBox(QStringLiteral(" Eredmény "), this);
    resultGroup_->setObjectName(QStringLiteral("ResultGroup"));
    auto* resultLayout = new QHBoxLayout(resultGroup_);
    results_ = new QButtonGroup(this);
    const std::pair<const char*, int> buttons[] = {
        {"OK", ResultOk}, {"Rossz", ResultBad}, {"Ismeretlen", ResultUnknown}};
    // The button ids are the result ids, so idToggled can hand its id straight to edit_.ResultId;
    // a null ResultId, or one matching no button, leaves all three unchecked.
    for (const auto& [caption, id] : buttons) {
        auto* radio = new QRadioButton(QString::fromUtf8(caption), resultGroup_);
        radio->setObjectName(QStringLiteral("Result%1").arg(id));
        results_->addButton(radio, id);
        resultLayout->addWidget(radio);
        if (!edit_.ResultId.isNull() && edit_.ResultId.toInt() == id)
            radio->setChecked(true);
    }
    resultLayout->addStretch();

    auto* box = new QDialogButtonBox(this);
    ok_ = box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("OKButton"));
    QPushButton* exit = box->addButton(QStringLiteral("&Kilépés"), QDialogButtonBox::RejectRole);
    exit->setObjectName(QStringLiteral("ExitButton"));
    QPushButton* help = box->addButton(QStringLiteral("&Segítség"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("HelpButton"));
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(HelpTopic::EditSeries); });
    SetHelpTopic(this, HelpTopic::EditSeries);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(customer);
    layout->addWidget(new QLabel(QStringLiteral("Megjegyzés:"), this));
    layout->addWidget(comment_);
    layout->addWidget(remaining_);
    layout->addWidget(resultGroup_);
    layout->addWidget(box);

    connect(picker_, &TCustomerPicker::KeyChanged, this, &TEditheaderForm::PickerKeyChanged);
    connect(picker_, &TCustomerPicker::DropDownClosed, this, &TEditheaderForm::PickerDropDownClosed);
    connect(picker_, &TCustomerPicker::Entered, this, &TEditheaderForm::PickerEntered);
    connect(picker_, &TCustomerPicker::Left, this, &TEditheaderForm::PickerLeft);
    connect(picker_, &TCustomerPicker::EscapePressed, this, &TEditheaderForm::PickerEscape);
    connect(comment_, &QPlainTextEdit::textChanged, this, &TEditheaderForm::CommentChanged);
    // Only the newly checked button counts; the matching uncheck of the other button in the
    // exclusive group is ignored, so each change writes ResultId once.
    connect(results_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked)
            return;
        edit_.ResultId = id;
        changed_ = true;
    });

    // The customer's address from the job database; the header row is being edited from now on.
    RerunDetails(edit_.OriginalUserId);
    // editing_ must be set for done to post or ask and for NotInList to offer a new customer.
    editing_ = true;
    changed_ = false;

    // What the showing sets: the labels of the test kind and the customer's name in the picker,
    // so that a customer that is not in the address book is still shown by name.
    const THeaderLabels labels = HeaderLabels(edit_.ParamId);
    firstKind_->setText(labels.first);
    secondKind_->setText(labels.second);
    resultGroup_->setVisible(labels.resultVisible);
    // If SetKey emits KeyChanged here, PickerKeyChanged returns at once because the dialog is not
    // yet visible, so the setup is not counted as an edit.
    picker_->SetKey(edit_.OriginalUserId);
    picker_->SetText(edit_.CustomerName);
}

// findChild searches all descendants, including the labels inside the customer group box; null
// when no label has the name.
QLabel* TEditheaderForm::ValueLabel(const QString& name) const { return findChild<QLabel*>(name); }

void TEditheaderForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    shown_ = true;
}

// Runs details_ for the user id and copies five fields into the address labels; when the query
// returns no row, for example for an empty or unknown id, every label is cleared.
void TEditheaderForm::RerunDetails(const QString& userId) {
    details_.SetParam(QStringLiteral("user_id"), userId);
    details_.Open();
    auto show = [this](const char* label, const char* field) {
        const bool row = details_.RecordCount() > 0;
        ValueLabel(QLatin1String(label))->setText(row ? Text(details_.FieldByName(QLatin1String(field))) : QString());
    };
    show("StreetValue", "street");
    show("PLZValue", "PLZ");
    show("OrtValue", "ORT");
    show("TelephonValue", "telephon");
    show("FaxValue", "fax");
}

// With an empty address book the picker is put back to the stored customer and nothing changes.
// Otherwise the picked customer is copied into the job database before edit_.UserId takes the key;
// if copying throws, the message is shown, the picker returns to the old key and edit_ stays as it
// was.
void TEditheaderForm::PickerKeyChanged(const QString& key) {
    if (!isVisible())
        return;
    editing_ = true;
    if (book_.IsEmpty()) {
        picker_->SetKey(Text(edit_.UserId));
        picker_->SetText(edit_.CustomerName);
        return;
    }
    try {
        // UsersQuery is requeried only when something was copied and the query is open, so it then
        // lists the new customer.
        if (CopyCustomerToJobDatabase(*db_.Command(), book_, key) && db_.UsersQuery.Active())
            db_.UsersQuery.Requery();
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
        picker_->SetKey(Text(edit_.UserId));
        return;
    }
    edit_.UserId = key;
    changed_ = true;
    RerunDetails(key);
}

// Marks the edit changed and shows the address of whatever key the picker holds now, even when the
// key did not change.
void TEditheaderForm::PickerDropDownClosed() {
    changed_ = true;
    RerunDetails(picker_->Key());
}

// On entering the picker a null UserId becomes UnknownCustomerId, and an empty picker text is
// refilled with the stored customer name.
void TEditheaderForm::PickerEntered() {
    if (edit_.UserId.isNull())
        edit_.UserId = UnknownCustomerId;
    if (picker_->Text().isEmpty())
        picker_->SetText(edit_.CustomerName);
}

// The typed name is checked for a new customer first, then the defaults are restored as on
// entering.
void TEditheaderForm::PickerLeft() {
    NotInList();
    PickerEntered();
}

void TEditheaderForm::PickerEscape() {
    // Deferred until the current event has been handled, so it works on the picker's state after
    // its Escape handling; an emptied text is restored, then all of it is selected.
    QTimer::singleShot(0, this, [this] {
        if (picker_->Text().isEmpty())
            picker_->SetText(edit_.CustomerName);
        picker_->SelectAll();
    });
}

void TEditheaderForm::NotInList() {
    const QString text = picker_->Text();
    // No question when already inside this method, when nothing is typed, when not editing, or
    // when the text is still the stored customer name.
    if (inNotInList_ || text.isEmpty() || !editing_ || text == edit_.CustomerName)
        return;
    // The name of the picked customer, or of another customer in the list: no question.
    const int row = book_.RowOf(picker_->Key());
    if (row >= 0 && book_.Address(row).name == text)
        return;
    if (picker_->LookUpText())
        return;
    // The flag blocks re-entry while the modal question and entry dialog run their own event
    // loops; Reset clears it on every way out, including the early return and an exception.
    inNotInList_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inNotInList_};
    try {
        if (prompts_.Ask(QStringLiteral("Új megrendelo \"%1\"\r\nbevitele a címlistába?").arg(text),
                         Prompts::Icon::Information, Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
            return;
        // A new address-book row holding the typed name is appended before the entry dialog opens,
        // so the dialog starts from that name.
        book_.Append();
        book_.SetValue(QStringLiteral("name"), text);
        TaddressbookdialogForm dialog(book_, prompts_, this);
        const bool entered = dialog.exec() == QDialog::Accepted;
        // Whether OK held the focus is read before setFocus moves the focus to the picker; if so,
        // a click on OK is queued, so leaving the picker by clicking OK still accepts the dialog.
        const bool pressOk = entered && ok_->hasFocus();
        picker_->Refresh();
        picker_->setFocus();
        picker_->LookUpText();
        if (pressOk)
            QTimer::singleShot(0, ok_, &QPushButton::click);
    } catch (const EAppError& e) {
        prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
    }
}

// Every text change, including a paste, is passed through OneParagraph and cut to
// MaxCommentLength; the box is rewritten only when that changed something, with its signals
// blocked so this handler does not run again. The counter and changed_ are updated each time.
void TEditheaderForm::CommentChanged() {
    const QString text = comment_->toPlainText();
    const QString cleaned = OneParagraph(text).left(MaxCommentLength);
    if (cleaned != text) {
        // Pasted line breaks and text beyond the limit are dropped.
        const QSignalBlocker block(comment_);
        comment_->setPlainText(cleaned);
        comment_->moveCursor(QTextCursor::End);
    }
    edit_.Comment = cleaned;
    remaining_->setText(RemainingCharsText(static_cast<int>(cleaned.size())));
    changed_ = true;
}

// Swallows Return, Enter and a newline key text in the comment. At MaxCommentLength a printable
// key beeps and is dropped unless it moves or deletes, or a selection exists for it to replace;
// for example, at the limit typing "a" beeps, but with a word selected it goes through and
// CommentChanged cuts any excess.
bool TEditheaderForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == comment_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->text() == QLatin1String("\n"))
            return true;
        const bool types = !key->text().isEmpty() && key->text().at(0).isPrint();
        if (comment_->toPlainText().size() >= MaxCommentLength && !MovesOrDeletes(key->key()) && types &&
            !comment_->textCursor().hasSelection()) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Closing without OK after changes asks first; any answer but Yes returns before QDialog::done, so
// the dialog stays open. A Yes clears editing_, so nothing is posted below.
void TEditheaderForm::done(int result) {
    if (result != Accepted && changed_ && editing_) {
        if (prompts_.Ask(QStringLiteral("Adatok módosítva. Akarja a módosításokat elvetni?"),
                         Prompts::Icon::Confirmation, Prompts::Buttons::YesNo) != Prompts::Answer::Yes)
            return;
        editing_ = false;
    }
    if (editing_) {
        editing_ = false;
        if (result == Accepted) {
            try {
                // On OK a null UserId becomes UnknownCustomerId before posting; a thrown EAppError
                // turns the result into Rejected, so the caller sees no write.
                if (edit_.UserId.isNull())
                    edit_.UserId = UnknownCustomerId;
                edit_.Post(*db_.Command());
                db_.SetModified(true);
            } catch (const EAppError& e) {
                // The edit is dropped; the message says why.
                prompts_.ShowMessage(e.message(), Prompts::Icon::Error);
                result = Rejected;
            }
        }
    }
    QDialog::done(result);
}
