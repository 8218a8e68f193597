// The report options dialog: what it reads at creation, OK stores, every other close reloads.
#include "reports/ui/OptionsForm.h"
#include "app/ui/MainForm.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/SettingsStore.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
class OptionsFormTest : public ::testing::Test {
protected:
    QByteArray Bytes() const {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const QByteArray& bytes) const {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static void Click(TOptionsForm& form, const char* button) {
        form.findChild<QPushButton*>(QLatin1String(button))->click();
    }
    static QStringList Fields(const TOptionsForm& form) {
        return {form.Text1()->text(), form.Text2()->text(), form.pruffer()->text()};
    }

    QTemporaryDir dir;
    QString ini = dir.path() + "/Tamvik.INI";
    ScriptedPrompts prompts;
};

TEST_F(OptionsFormTest, CreationWritesTheDefaultsWhenThereIsNoFile) {
    TOptionsForm form(prompts, ini);
    EXPECT_EQ(form.windowTitle(), "Jegyzokönyv-Egyéb információk");
    EXPECT_EQ(form.size(), QSize(301, 143).expandedTo(form.sizeHint()));
    QStringList labels;
    for (const QLabel* l : form.findChildren<QLabel*>())
        labels << l->text();
    labels.removeAll(QString()); // the logo's preview
    EXPECT_EQ(labels, (QStringList{"1 szöveg:", "2 szöveg:", "Vizsgálat készíto:", "Logó:"}));
    EXPECT_EQ(form.findChild<QPushButton*>("LogoButton")->text(), "Logó...");
    EXPECT_EQ(form.findChild<QPushButton*>("DefaultLogoButton")->text(), "Alapértelmezett");
    EXPECT_EQ(form.findChild<QPushButton*>("CancelButton")->text(), "&Kilépés");
    EXPECT_EQ(Fields(form), (QStringList{"Zusatztext 1", "Zusatztext 2", "Sampelo"}));
    TIniFile file(ini);
    EXPECT_EQ(file.ReadString("Ident", "Text1", ""), "Zusatztext 1");
    EXPECT_EQ(file.ReadString("Ident", "Text2", ""), "Zusatztext 2");
    EXPECT_EQ(file.ReadString("Ident", "Vizsgáló személy", ""), "Sampelo");
}

TEST_F(OptionsFormTest, AMissingKeyIsWrittenOnlyByOk) {
    const QByteArray before = "[Ident]\nLine1=Szerelő Bt.\nText1=Saját\n";
    Write(before);
    TOptionsForm form(prompts, ini);
    EXPECT_EQ(Fields(form), (QStringList{"Saját", "Zusatztext 2", "Sampelo"}));
    form.show();
    Click(form, "CancelButton");
    EXPECT_EQ(Bytes(), before);
    form.show();
    Click(form, "OKButton");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    TIniFile file(ini);
    EXPECT_EQ(file.ReadString("Ident", "Text2", ""), "Zusatztext 2");
    EXPECT_EQ(file.ReadString("Ident", "Line1", ""), "Szerelő Bt.");
}

TEST_F(OptionsFormTest, LongValuesShowTheirFirst24CharactersAndOkStoresThem) {
    Write(QString("[Ident]\nVizsgáló személy=Nagy Árpád Ödön Ügyvezető Igazgató\n").toUtf8());
    TOptionsForm form(prompts, ini);
    EXPECT_EQ(form.pruffer()->text(), "Nagy Árpád Ödön Ügyvezet");
    form.show();
    // Typing stops at 24 characters, and so does a pasted text.
    form.Text2()->clear();
    QTest::keyClicks(form.Text2(), QString(30, QChar('x')));
    EXPECT_EQ(form.Text2()->text(), QString(24, QChar('x')));
    form.Text1()->setText(QString(30, QChar(u'ő')));
    EXPECT_EQ(form.Text1()->text(), QString(24, QChar(u'ő')));
    Click(form, "OKButton");
    TIniFile file(ini);
    EXPECT_EQ(file.ReadString("Ident", "Vizsgáló személy", ""), "Nagy Árpád Ödön Ügyvezet");
    EXPECT_EQ(file.ReadString("Ident", "Text1", ""), QString(24, QChar(u'ő')));
}

// Kilépés, Escape and the window's close button all bring back the stored values: the reports,
// which read the fields, print what is stored.
TEST_F(OptionsFormTest, EveryOtherCloseDiscardsTheTyping) {
    TOptionsForm form(prompts, ini);
    const QStringList stored = Fields(form);
    const std::function<void()> closes[] = {
        [&] { Click(form, "CancelButton"); },
        [&] { QTest::keyClick(form.Text2(), Qt::Key_Escape); },
        [&] { form.close(); },
    };
    for (const auto& close : closes) {
        form.show();
        form.Text1()->setText("gépelt 1");
        form.Text2()->setText("gépelt 2");
        form.pruffer()->setText("Valaki");
        close();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(Fields(form), stored);
        EXPECT_EQ(form.Options().pruffer, "Sampelo");
    }
}

TEST_F(OptionsFormTest, AnEmptyTesterIsStoredEmpty) {
    TOptionsForm form(prompts, ini);
    form.show();
    form.pruffer()->clear();
    Click(form, "OKButton");
    EXPECT_TRUE(Bytes().contains(QString("Vizsgáló személy=\n").toUtf8()));
    form.LoadReportOptions();
    EXPECT_EQ(form.pruffer()->text(), "");
}

// A file that cannot be written is no silent OK: the failure is shown and the dialog stays, so
// the user can try again or leave with the stored values.
TEST_F(OptionsFormTest, OkThatCannotStoreSaysSoAndStaysOpen) {
    TOptionsForm form(prompts, ini);
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QDir().mkdir(ini)); // the file's place is taken by a folder
    form.show();
    form.Text1()->setText("új szöveg");
    Click(form, "OKButton");
    EXPECT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Text1()->text(), "új szöveg");
    Click(form, "CancelButton");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Text1()->text(), "Zusatztext 1");
}

// "Logó..." takes effect on OK: the picture is copied into the data folder and the INI file names
// the copy; closing otherwise forgets the choice. "Alapértelmezett" and OK go back to the
// program's logo and remove the copy. A file that is no picture is refused at once.
TEST_F(OptionsFormTest, TheLogoIsCopiedAndNamedOnlyByOk) {
    const QString data = dir.path() + "/data";
    ASSERT_TRUE(QDir().mkpath(data));
    const QString picture = dir.path() + "/ceg.png";
    QImage image(80, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    const QString text = dir.path() + "/level.png";
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("nem kép");
    }
    TOptionsForm form(prompts, ini, nullptr, data);
    const QImage programLogo = form.LogoPreview()->pixmap().toImage();
    auto logo = [&] { return TIniFile(ini).ReadString("Ident", "Logo", "(none)"); };

    form.show();
    prompts.fileNames.push_back(picture);
    Click(form, "LogoButton");
    EXPECT_NE(form.LogoPreview()->pixmap().toImage(), programLogo);
    Click(form, "CancelButton");
    EXPECT_EQ(logo(), "(none)");
    EXPECT_TRUE(QDir(data).isEmpty());
    EXPECT_EQ(form.LogoPreview()->pixmap().toImage(), programLogo);

    form.show();
    prompts.fileNames.push_back(text);
    Click(form, "LogoButton");
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].startsWith("A kép nem olvasható: " + text)) << prompts.messages[0].toStdString();
    prompts.fileNames.push_back(picture);
    Click(form, "LogoButton");
    Click(form, "OKButton");
    EXPECT_EQ(logo(), "logo.png");
    EXPECT_EQ(QImage(data + "/logo.png"), image.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(form.Options().Logo, "logo.png");
    EXPECT_EQ(LoadReportOptions(ini).Logo, "logo.png");

    form.show();
    Click(form, "DefaultLogoButton");
    EXPECT_EQ(form.LogoPreview()->pixmap().toImage(), programLogo);
    Click(form, "OKButton");
    EXPECT_EQ(logo(), "");
    EXPECT_TRUE(QDir(data).isEmpty());
}

// The main window makes the dialog at its creation (so the INI file exists from the start) and
// its command shows it.
TEST_F(OptionsFormTest, MainWindowKeepsTheDialogAndItsCommandShowsIt) {
    QFile::remove(Paths::IniFile());
    SettingsStore settings;
    TMainForm main(prompts, settings);
    EXPECT_TRUE(QFile::exists(Paths::IniFile()));
    TOptionsForm& form = main.OptionsForm();
    EXPECT_EQ(form.parentWidget(), &main);

    ModalDriver driver;
    driver.Expect("OptionsForm", [](QWidget* w) {
        auto* f = static_cast<TOptionsForm*>(w);
        f->Text1()->setText("Tervezés és kivitelezés");
        f->findChild<QPushButton*>("OKButton")->click();
    });
    main.Action(CommandId::Options)->trigger();
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(driver.Unexpected.isEmpty());
    EXPECT_EQ(TIniFile(Paths::IniFile()).ReadString("Ident", "Text1", ""), "Tervezés és kivitelezés");
    EXPECT_EQ(form.Options().Text1, "Tervezés és kivitelezés");
}
} // namespace
