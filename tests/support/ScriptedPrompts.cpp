/*
 * Each prompt takes the front of its queue; when a queue is empty, Ask and both file dialogs log
 * the call with ADD_FAILURE and return Cancel or no name. The code under test then goes on, and
 * the test is marked failed without stopping at that point.
 */
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

// Moves the front entry out before popping it. Callers check first that the queue is not empty,
// and a scripted nullopt is handed back as it is, like a dialog that gave no name.
std::optional<QString> ScriptedPrompts::TakeFileName() {
    std::optional<QString> name;
    name.swap(fileNames.front());
    fileNames.pop_front();
    return name;
}

void ScriptedPrompts::ShowMessage(const QString& text, Icon) { messages << text; }

Prompts::Answer ScriptedPrompts::Ask(const QString& text, Icon, Buttons) {
    questions << text;
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return Answer::Cancel;
    }
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> ScriptedPrompts::AskSaveFileName(const QString&, const QString&, const QString&) {
    if (fileNames.empty()) {
        ADD_FAILURE() << "unexpected save dialog";
        return std::nullopt;
    }
    return TakeFileName();
}

std::optional<QString> ScriptedPrompts::AskOpenFileName(const QString&) {
    if (fileNames.empty()) {
        ADD_FAILURE() << "unexpected open dialog";
        return std::nullopt;
    }
    return TakeFileName();
}
