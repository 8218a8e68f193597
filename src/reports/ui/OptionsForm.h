#pragma once
#include "reports/ReportOptions.h"

#include <QDialog>

#include <optional>

class Prompts;
class QLabel;
class QLineEdit;

// The report options dialog ("Jegyzokönyv-Egyéb információk"): the two additional report texts
// and the tester's name, each at most 24 characters, and the company's logo ("Logó...", back to
// the program's with "Alapértelmezett"). It lives for the whole run; its fields are the values
// the reports print. OK stores them in the INI file (and a newly chosen logo as a copy in the
// data folder); any other way of closing reads the stored values back, so what was typed or
// chosen and not confirmed is gone.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    // Reads the stored values (creating the INI file with the defaults when there is none).
    // `dataDir` is where the logo's copy is kept (empty: the user's data folder).
    TOptionsForm(Prompts& prompts, QString iniFile, QWidget* parent = nullptr, QString dataDir = {});

    // The three fields as they stand.
    TReportOptions Options() const;
    QLineEdit* Text1() const { return text1_; }
    QLineEdit* Text2() const { return text2_; }
    QLineEdit* pruffer() const { return pruffer_; }
    // The logo as it would print now: the chosen one, else the stored one.
    QLabel* LogoPreview() const { return logoPreview_; }

    // "Logó...": asks for a PNG, JPEG or SVG picture; one that cannot be printed is refused with
    // the reason. "Alapértelmezett": the program's logo. Both take effect on OK.
    void ChooseLogo();
    void DefaultLogo();

    // Shows the dialog modally, centred on the main window.
    int exec() override;
    // Accepted: stores the fields (a failure is shown and the dialog stays open); otherwise the
    // stored values come back into the fields.
    void done(int result) override;

    void LoadReportOptions();
    // Throws EAppError when the INI file cannot be written.
    void SaveReportOptions();

private:
    void ShowLogo();

    Prompts& prompts_;
    QString iniFile_;
    QString dataDir_;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QLineEdit* pruffer_ = nullptr;
    QLabel* logoPreview_ = nullptr;
    QString logo_; // the stored logo (the INI file's value)
    // A logo chosen since the dialog opened: a picture's path, or empty for the program's.
    std::optional<QString> chosenLogo_;
};
