#pragma once
#include <QWidget>

class QLabel;
class QVBoxLayout;

// The picture and the labels that the splash window and the about box share: device, main
// version, build version, the fixed caption line, the owner's name and company and the notice.
class TAboutPanel : public QWidget {
    Q_OBJECT
public:
    TAboutPanel(const QString& captionLine, QWidget* parent = nullptr);

    QString DeviceText() const;
    QString VersionText() const;
    QString NameText() const;
    QString CompanyText() const;
    // Where the about box puts its button.
    QVBoxLayout* TextColumn() const { return column_; }

private:
    QLabel* device_ = nullptr;
    QLabel* mainVersion_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* company_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};
