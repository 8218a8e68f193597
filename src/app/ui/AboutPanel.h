#pragma once
#include <QFrame>

class QLabel;
class QVBoxLayout;

// The picture and the labels that the splash window and the about box share: device, main
// version, build version, the fixed caption line, the owner's name and company and the notice,
// in a raised frame.
class TAboutPanel : public QFrame {
    Q_OBJECT
public:
    TAboutPanel(const QString& captionLine, QWidget* parent = nullptr);

    QString DeviceText() const;
    QString VersionText() const;
    QString NameText() const;
    QString CompanyText() const;
    // Below the picture and the labels: where the about box puts its button.
    QVBoxLayout* OuterLayout() const { return outer_; }

private:
    QLabel* device_ = nullptr;
    QLabel* mainVersion_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* company_ = nullptr;
    QVBoxLayout* outer_ = nullptr;
};
