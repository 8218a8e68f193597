#pragma once
#include <QString>

namespace HelpFiles {
// The namespace of the help file (tamvik.qhp) and the address of its start page.
QString Namespace();
QString StartPage();
// The compressed help file: TAMVIK_HELP_FILE when set, else the installed one beside the
// program's share folder, else the one of the build tree.
QString HelpFile();
// The user's help collection: it registers the help file and holds the full-text index, so it
// lives in the data folder, where it can be written.
QString CollectionFile();
} // namespace HelpFiles
