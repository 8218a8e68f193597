#pragma once
#include "browser/HeaderEdit.h"
#include "jobdb/DbQuery.h"

#include <QDialog>

#include <optional>

class Prompts;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TAddressBook;
class TCustomerPicker;
class TJobDatabase;

// The header editing dialog "Mérési adatok szerkesztése (Vevo adatok felvétele)" on the current
// row of a job database window's header query: the customer picked from the address book (and
// copied into the job database when it lacks it), the comment and the result. "&OK" writes the
// row and marks the job database modified; "&Kilépés" drops the edit, asking first when
// something changed.
class TEditheaderForm : public QDialog {
    Q_OBJECT
public:
    TEditheaderForm(TJobDatabase& db, TAddressBook& book, Prompts& prompts, QWidget* parent = nullptr);

    const THeaderEdit& Edit() const { return edit_; }
    bool Changed() const { return changed_; }
    // The header row is being edited (until the dialog closes).
    bool Editing() const { return editing_; }

    TCustomerPicker* Picker() const { return picker_; }
    QPlainTextEdit* CommentMemo() const { return comment_; }
    QLabel* RemainingLabel() const { return remaining_; }
    QGroupBox* ResultGroup() const { return resultGroup_; }
    QPushButton* OkButton() const { return ok_; }
    // The text of an item's value ("Utca:", "Dátum:", ...), by the object name of its label.
    QLabel* ValueLabel(const QString& name) const;
    QLabel* FirstKindLabel() const { return firstKind_; }
    QLabel* SecondKindLabel() const { return secondKind_; }

    // The events of the picker, as its signals deliver them.
    void PickerKeyChanged(const QString& key);
    void PickerDropDownClosed();
    void PickerEntered();
    void PickerLeft();
    void PickerEscape();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RerunDetails(const QString& userId);
    void CommentChanged();
    // The not-in-list path of a typed name; false when it stopped without a question.
    void NotInList();

    TJobDatabase& db_;
    TAddressBook& book_;
    Prompts& prompts_;
    THeaderEdit edit_;
    DbQuery details_;
    bool editing_ = false;
    bool changed_ = false;
    bool shown_ = false;
    bool inNotInList_ = false;

    TCustomerPicker* picker_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QLabel* remaining_ = nullptr;
    QGroupBox* resultGroup_ = nullptr;
    QButtonGroup* results_ = nullptr;
    QLabel* firstKind_ = nullptr;
    QLabel* secondKind_ = nullptr;
    QPushButton* ok_ = nullptr;
};
