// Version strings, the owner labels from the system settings file, the about box and the splash
// window.
#include "app/ui/AboutBox.h"
#include "app/ui/AboutPanel.h"
#include "app/ui/SplashForm.h"
#include "common/Paths.h"
#include "common/VersionInfo.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(Version, BuildVersionAndItsTexts) {
    // Values come from the build's version information. An unknown key gives an empty string and
    // no error.
    EXPECT_EQ(ReadVersionValue("FileVersion"), "2.4.1.45");
    EXPECT_EQ(ReadVersionValue("ProductVersion"), "2.4");
    EXPECT_EQ(ReadVersionValue("ProductName"), "Tamvik");
    EXPECT_EQ(ReadVersionValue("InternalName"), "Tamvik USB");
    EXPECT_EQ(ReadVersionValue("OriginalFilename"), "Tamvik.exe");
    EXPECT_EQ(ReadVersionValue("NoSuchEntry"), "");

    // Without an argument, both texts use FileVersion. " (HU)" is fixed text.
    EXPECT_EQ(VersionTexts::VersionLabel(), "v 2.4.1.45 (HU)");
    EXPECT_TRUE(VersionTexts::ReportVersionLine().startsWith("TAMVIK V. 2.4.1.45 (HU), "));
    // Without version information the first placeholder stays empty.
    EXPECT_EQ(VersionTexts::VersionLabel(""), "v  (HU)");
    EXPECT_TRUE(VersionTexts::ReportVersionLine("").startsWith("TAMVIK V.  (HU), "));
}

TEST(Version, OwnerLabelsFromTheSystemSettingsOrEmpty) {
    // With no system settings file, the owner fields are empty and the labels are only their
    // prefixes.
    QFile::remove(Paths::SystemSettingsFile());
    OwnerInfo owner = ReadOwnerInfo();
    EXPECT_EQ(VersionTexts::NameLabel(owner.name), QString::fromUtf8("Név: "));
    EXPECT_EQ(VersionTexts::CompanyLabel(owner.company), QString::fromUtf8("Cég: "));
    {
        // The first box lives in its own block, so the box below is built only after the settings
        // file exists.
        TAboutBox box;
        EXPECT_EQ(box.Panel()->NameText(), QString::fromUtf8("Név: "));
        EXPECT_EQ(box.Panel()->CompanyText(), QString::fromUtf8("Cég: "));
    }

    QFile f(Paths::SystemSettingsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The section is named like ProductVersion. The company is quoted because it contains a comma,
    // and the expectations show the quotes removed on reading.
    f.write("[2.4]\nName=Kiss J\xc3\xa1nos\nCompany=\"Viz, G\xc3\xa1z Kft.\"\n");
    f.close();
    owner = ReadOwnerInfo();
    EXPECT_EQ(owner.name, QString::fromUtf8("Kiss János"));
    EXPECT_EQ(owner.company, QString::fromUtf8("Viz, Gáz Kft."));

    TAboutBox box;
    EXPECT_EQ(box.Panel()->NameText(), QString::fromUtf8("Név: Kiss János"));
    EXPECT_EQ(box.Panel()->CompanyText(), QString::fromUtf8("Cég: Viz, Gáz Kft."));
    EXPECT_EQ(box.Panel()->VersionText(), "v 2.4.1.45 (HU)");
    EXPECT_EQ(box.Panel()->DeviceText(), "BREKSTAL RO Zaruzor IRE");
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::FramelessWindowHint));
    auto* ok = box.findChild<QPushButton*>("OKButton");
    ASSERT_NE(ok, nullptr);
    // As the default button, OK is pressed by Enter.
    EXPECT_TRUE(ok->isDefault());
    // The file is removed so later tests again see no owner.
    QFile::remove(Paths::SystemSettingsFile());
}

TEST(Splash, BorderlessOnTopWithItsSizeAndLabels) {
    TSplashForm splash;
    // The labels include ProductVersion as "V 2.4" and the same VersionLabel text as the about
    // box.
    EXPECT_EQ(splash.size(), QSize(430, 219));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QStringList texts;
    for (const QLabel* l : splash.findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Software..."));
    EXPECT_TRUE(texts.contains("V 2.4"));
    EXPECT_TRUE(texts.contains("v 2.4.1.45 (HU)"));
}
