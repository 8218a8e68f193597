#pragma once
#include "common/Prompts.h"

#include <QList>
#include <QStringList>
#include <deque>

// Prompts fake for tests: answers come from queues filled by the test, and every message and
// question is recorded. A question with no scripted answer fails the test.
class ScriptedPrompts : public Prompts {
public:
    std::deque<Answer> answers;
    std::deque<std::optional<QString>> fileNames;
    QStringList messages;  // texts of ShowMessage calls
    QStringList questions; // texts of Ask calls

    void ShowMessage(const QString& text, Icon icon = Icon::Information) override;
    Answer Ask(const QString& text, Icon icon, Buttons buttons) override;
    std::optional<QString> AskSaveFileName(const QString& proposed, const QString& filter,
                                           const QString& defaultExtension) override;
    std::optional<QString> AskOpenFileName(const QString& filter) override;

private:
    std::optional<QString> TakeFileName();
};
