/*
 * Builds the raised frame that the splash window and the about box share: a row with the logo on
 * the left and a column of labels on the right. The owner's name and company are read once, at
 * construction, so later changes show only in a new panel. MakeLabel creates each label in
 * plain-text format with a font changed by a point delta and a bold flag. The text accessors
 * return what the labels show.
 */
#include "app/ui/AboutPanel.h"

#include "common/VersionInfo.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// pointDelta is added to the default point size; for example, 10 makes the main version line ten
// points larger, and 0 leaves the size as it is.
QLabel* MakeLabel(const QString& text, QWidget* parent, int pointDelta = 0, bool bold = false) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    if (pointDelta)
        f.setPointSizeF(f.pointSizeF() + pointDelta);
    f.setBold(bold);
    label->setFont(f);
    // Plain text, so owner names containing markup characters show literally.
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

TAboutPanel::TAboutPanel(const QString& captionLine, QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    // Stretch factor 1 gives the row all spare height, so whatever is later added to outer_ stays
    // at the bottom.
    outer_->addLayout(row, 1);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(14);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture"));
    // The vector logo is rendered at 150 by 150 pixels.
    picture->setPixmap(QIcon(QStringLiteral(":/pictures/logo.svg")).pixmap(QSize(150, 150)));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    row->addWidget(picture);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    row->addLayout(column, 1);

    const OwnerInfo owner = ReadOwnerInfo();
    device_ = MakeLabel(VersionTexts::DeviceLabel(), this, 2, true);
    mainVersion_ = MakeLabel(VersionTexts::MainVersionLabel(), this, 10, true);
    version_ = MakeLabel(VersionTexts::VersionLabel(), this);
    name_ = MakeLabel(VersionTexts::NameLabel(owner.name), this);
    company_ = MakeLabel(VersionTexts::CompanyLabel(owner.company), this);
    QLabel* caption = MakeLabel(captionLine, this, 0, true);
    QLabel* notice = MakeLabel(VersionTexts::Notice(), this, -1);

    column->addWidget(device_);
    column->addWidget(mainVersion_);
    column->addWidget(version_);
    column->addSpacing(6);
    column->addWidget(caption);
    column->addWidget(name_);
    column->addWidget(company_);
    // The stretch pushes the notice to the bottom of the column, whatever the panel's height.
    column->addStretch(1);
    column->addWidget(notice);
}

QString TAboutPanel::DeviceText() const { return device_->text(); }
QString TAboutPanel::VersionText() const { return version_->text(); }
QString TAboutPanel::NameText() const { return name_->text(); }
QString TAboutPanel::CompanyText() const { return company_->text(); }
