#pragma once
#include "reports/ReportOptions.h"

#include <QDialog>

class Prompts;
class QLineEdit;

// The report options dialog ("Jegyzokönyv-Egyéb információk"): the two additional report texts
// and the tester's name, each at most 24 characters. It lives for the whole run; its fields are
// the values the reports print. OK stores them in the INI file; any other way of closing reads
// the stored values back, so what was typed and not confirmed is gone.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    // Reads the stored values (creating the INI file with the defaults when there is none).
    TOptionsForm(Prompts& prompts, QString iniFile, QWidget* parent = nullptr);

    // The three fields as they stand.
    TReportOptions Options() const;
    QLineEdit* Text1() const { return text1_; }
    QLineEdit* Text2() const { return text2_; }
    QLineEdit* pruffer() const { return pruffer_; }

    // Shows the dialog modally, centred on the main window.
    int exec() override;
    // Accepted: stores the fields (a failure is shown and the dialog stays open); otherwise the
    // stored values come back into the fields.
    void done(int result) override;

    void LoadReportOptions();
    // Throws EAppError when the INI file cannot be written.
    void SaveReportOptions();

private:
    Prompts& prompts_;
    QString iniFile_;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QLineEdit* pruffer_ = nullptr;
};
