#pragma once
// The list window in which the user picks one of several attached instruments by its serial
// number, and the device chooser of the program built on it.
#include "device/FindDevice.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class TKXListForm : public QDialog {
    Q_OBJECT
public:
    explicit TKXListForm(QWidget* parent = nullptr);

    // Fills the list (it sorts itself) and selects the first entry.
    void SetSerials(const QStringList& serials);
    // The selected entry; empty when there is none.
    QString Selected() const;

    QListWidget* FlatListBox_KXs() const { return list_; }
    QPushButton* fb_Auswaehlen() const { return select_; }
    QPushButton* fb_Abbruch() const { return cancel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QListWidget* list_ = nullptr;
    QPushButton* select_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Asks through the list window, over the given parent.
class TKXListChooser : public TDeviceChooser {
public:
    explicit TKXListChooser(QWidget* parent = nullptr) : parent_(parent) {}
    std::optional<QString> ChooseDevice(const QStringList& serials) override;

private:
    QWidget* parent_;
};
