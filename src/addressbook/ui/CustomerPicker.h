#pragma once
#include <QWidget>

class QCompleter;
class QLineEdit;
class QTableView;
class QToolButton;
class TAddressBook;
class TAddressListModel;

// The customer picker: a text box over the address book whose drop-down list shows name,
// street, PLZ and place with their titles, 20 rows, 500 pixels wide and resizable. The list
// opens by itself while the user types and shows the customers whose name begins with the text;
// the user may also type a name that is not in the list. Its key is the user_id of the picked
// customer.
class TCustomerPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int DropDownRows = 20;
    static constexpr int DropDownWidth = 500;

    TCustomerPicker(TAddressBook& book, QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    void SelectAll();
    QString Key() const { return key_; }
    // Sets the key without telling anyone.
    void SetKey(const QString& key) { key_ = key; }
    // Picks the customer of `key` as a choice in the list does (KeyChanged follows).
    void Pick(const QString& key);
    // Looks the text up in the list again: a name that a customer has picks that customer (the
    // first in the list's order); false when no customer has it.
    bool LookUpText();

    QLineEdit* LineEdit() const { return edit_; }
    QTableView* DropDown() const { return popup_; }
    bool DroppedDown() const;
    // Opens the list on the customers whose name begins with the text (all for an empty text).
    void DropDownMatches();
    // The address book's rows were re-read.
    void Refresh();

signals:
    // The user picked another customer.
    void KeyChanged(const QString& key);
    // The drop-down list closed.
    void DropDownClosed();
    // The Escape key reached the picker.
    void EscapePressed();
    // The focus came in or left.
    void Entered();
    void Left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens the list under the text box, 500 pixels wide, as high as its rows need.
    void ShowDropDown();

    TAddressBook& book_;
    TAddressListModel* model_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QToolButton* button_ = nullptr;
    QCompleter* completer_ = nullptr;
    QTableView* popup_ = nullptr;
    QString key_;
};
