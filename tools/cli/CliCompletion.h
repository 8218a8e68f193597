#pragma once
// The completion of tamvik-cli's command line in a shell (dist/linux/bash-completion/tamvik-cli
// asks "tamvik-cli --complete -- WORDS..."), from the commands' own declarations, so that it
// knows every command and option the program has.
#include <QStringList>

// What may stand in place of the last of `words` (the words after the program's name, the last one
// being typed, possibly empty): the names of commands or options, or the values of an option that
// lists them ("ok|bad|unknown"); or one line "@files PATTERN" for file names matching PATTERN
// ("*.tvd", "*"), or "@dirs" for folders. The shell filters them by what is typed.
QStringList CompletionWords(const QStringList& words);
