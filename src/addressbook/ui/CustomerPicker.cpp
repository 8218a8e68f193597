/*
 * Builds the customer picker from a line edit, an arrow button and a table that serves as the
 * popup of a QCompleter over an address-list model of the book. Typing sets the completer's prefix
 * and opens the table on the matching names, while the arrow opens it on all rows or closes it
 * again. A choice in the table and a name lookup both end in Pick, which writes the customer's
 * name into the edit and emits KeyChanged only when the key differs. An event filter on the edit
 * and the table turns hide, Escape and focus events into the picker's own signals.
 */
#include "addressbook/ui/CustomerPicker.h"

#include "addressbook/AddressBook.h"
#include "addressbook/AddressListModel.h"

#include <QAbstractProxyModel>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTableView>
#include <QToolButton>

TCustomerPicker::TCustomerPicker(TAddressBook& book, QWidget* parent) : QWidget(parent), book_(book) {
    setObjectName(QStringLiteral("UserDBLookupComboboxEh"));
    model_ = new TAddressListModel(book_.Query(), AddressBookColumns(QStringLiteral("Név")), this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("PickerEdit"));
    button_ = new QToolButton(this);
    button_->setArrowType(Qt::DownArrow);
    button_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    // Focus given to the picker goes on to the edit, so the edit's FocusIn and FocusOut events are
    // the ones the filter reports as Entered and Left.
    setFocusProxy(edit_);

    // Created without a parent; setPopup below hands it to the completer, which shows it as a
    // popup window under the edit.
    popup_ = new QTableView;
    popup_->setObjectName(QStringLiteral("PickerDropDown"));
    popup_->setSelectionBehavior(QAbstractItemView::SelectRows);
    popup_->setSelectionMode(QAbstractItemView::SingleSelection);
    popup_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    popup_->verticalHeader()->setVisible(false);
    // Rows are at least 18 pixels high, otherwise the font height plus 4: a 13-pixel font gives
    // 18, a 16-pixel font 20. ShowDropDown uses this height to size the list.
    popup_->verticalHeader()->setDefaultSectionSize(std::max(18, popup_->fontMetrics().height() + 4));
    popup_->setWordWrap(false);
    popup_->setShowGrid(false);
    popup_->horizontalHeader()->setStretchLastSection(true);
    // A grip in the corner lets the user resize the list.
    popup_->setCornerWidget(new QSizeGrip(popup_));
    popup_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    completer_ = new QCompleter(model_, this);
    // Matching is case-insensitive and by prefix on the display text of column 0 of the model.
    completer_->setCompletionColumn(0);
    completer_->setCompletionRole(Qt::DisplayRole);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setFilterMode(Qt::MatchStartsWith);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setMaxVisibleItems(DropDownRows);
    completer_->setWidget(edit_);
    completer_->setPopup(popup_);
    // Widths come from the model's columns for all but the last column. The last one stretches to
    // fill the rest of the width, so with four columns only 0, 1 and 2 get a fixed width.
    const std::vector<TAddressColumn>& columns = model_->Columns();
    for (size_t c = 0; c + 1 < columns.size(); ++c)
        popup_->setColumnWidth(static_cast<int>(c), columns[c].width);

    // textEdited fires only on the user's typing, not on setText, so Pick and SetText do not
    // reopen the list.
    connect(edit_, &QLineEdit::textEdited, this, [this] { DropDownMatches(); });
    // The arrow toggles the list: an open list closes, and a closed one opens with an empty
    // prefix, which shows every row.
    connect(button_, &QToolButton::clicked, this, [this] {
        edit_->setFocus();
        if (DroppedDown()) {
            popup_->hide();
            return;
        }
        completer_->setCompletionPrefix(QString());
        ShowDropDown();
    });
    connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { Pick(index.data(TAddressListModel::UserIdRole).toString()); });
    edit_->installEventFilter(this);
    popup_->installEventFilter(this);
}

QString TCustomerPicker::Text() const { return edit_->text(); }
void TCustomerPicker::SetText(const QString& text) { edit_->setText(text); }
void TCustomerPicker::SelectAll() { edit_->selectAll(); }
bool TCustomerPicker::DroppedDown() const { return popup_->isVisible(); }

void TCustomerPicker::DropDownMatches() {
    completer_->setCompletionPrefix(edit_->text());
    // A text that matches no name hides the list instead of leaving the previous matches on
    // screen.
    if (completer_->completionCount() == 0) {
        popup_->hide();
        return;
    }
    ShowDropDown();
}

void TCustomerPicker::ShowDropDown() {
    // The completer places the popup under the edit at 500 pixels; the resize below then replaces
    // the height the completer chose.
    completer_->complete(QRect(0, 0, DropDownWidth, edit_->height()));
    // Room for the titles, the rows shown (at most 20) and the scroll bar under them.
    const int rows = std::min(DropDownRows, completer_->completionCount());
    const int height = popup_->horizontalHeader()->sizeHint().height() +
                       rows * popup_->verticalHeader()->defaultSectionSize() + 2 * popup_->frameWidth() +
                       popup_->horizontalScrollBar()->sizeHint().height();
    popup_->resize(DropDownWidth, height);
}

void TCustomerPicker::Refresh() { model_->Refresh(); }

void TCustomerPicker::Pick(const QString& key) {
    const int row = book_.RowOf(key);
    if (row < 0)
        return;
    // The text is rewritten to the stored name even when the key is unchanged, so a name typed in
    // another case shows as stored.
    edit_->setText(book_.Address(row).name);
    if (key == key_)
        return;
    key_ = key;
    emit KeyChanged(key);
}

bool TCustomerPicker::LookUpText() {
    const QString text = edit_->text();
    // Linear scan in the book's row order: the first exact case-insensitive match wins, and on no
    // match the key stays as it was.
    for (int row = 0; row < book_.RowCount(); ++row) {
        const TAddress a = book_.Address(row);
        if (a.name.compare(text, Qt::CaseInsensitive) == 0) {
            Pick(a.userId);
            return true;
        }
    }
    return false;
}

bool TCustomerPicker::eventFilter(QObject* watched, QEvent* event) {
    // Any hide counts, whether it comes from the arrow, from DropDownMatches or from the completer
    // after a choice.
    if (watched == popup_ && event->type() == QEvent::Hide)
        emit DropDownClosed();
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (watched == edit_ || watched == popup_))
        emit EscapePressed();
    if (watched == edit_ && event->type() == QEvent::FocusIn)
        emit Entered();
    // Left: the focus went to another control of the window (not to the drop-down, nor away with
    // the window, as when a message box opens over it).
    if (watched == edit_ && event->type() == QEvent::FocusOut && !DroppedDown()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            emit Left();
    }
    // Events are passed on and never consumed, so the edit and the table still handle them;
    // Escape, for example, still closes the popup.
    return QWidget::eventFilter(watched, event);
}
