#pragma once
#include "common/Prompts.h"

class QWidget;

// The program's answers to `Prompts`: message boxes and file dialogs over the active window.
class QtPrompts : public Prompts {
public:
    void ShowMessage(const QString& text, Icon icon = Icon::Information) override;
    Answer Ask(const QString& text, Icon icon, Buttons buttons) override;
    std::optional<QString> AskSaveFileName(const QString& proposed, const QString& filter,
                                           const QString& defaultExtension) override;
    std::optional<QString> AskOpenFileName(const QString& filter) override;
};

// Turns a filter of the form "Description|pattern[|Description|pattern...]" into Qt's form
// "Description (pattern);;...". A description that already names its patterns is kept.
QString QtFileFilter(const QString& filter);
