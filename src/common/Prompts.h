#pragma once
#include <QString>
#include <optional>

// Everything the logic asks the user goes through this interface: message boxes in the
// program, a scripted fake in tests, fixed answers in tamvik-cli.
class Prompts {
public:
    enum class Icon { Information, Warning, Error, Confirmation };
    enum class Buttons { Ok, YesNo, YesNoCancel };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Prompts() = default;

    virtual void ShowMessage(const QString& text, Icon icon = Icon::Information) = 0;
    virtual Answer Ask(const QString& text, Icon icon, Buttons buttons) = 0;
    // Save dialog: proposed name, filter in the form "Tamvik- Adatok (*.tvd)|*.tvd", default
    // extension. Asks before overwriting. Empty when the user cancels.
    virtual std::optional<QString> AskSaveFileName(const QString& proposed, const QString& filter,
                                                   const QString& defaultExtension) = 0;
    // Open dialog: file and folder must exist. Empty when the user cancels.
    virtual std::optional<QString> AskOpenFileName(const QString& filter) = 0;
};
