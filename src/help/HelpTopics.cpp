/*
 * Lists every named dialog topic, plus the report options fields' context numbers turned into
 * keyword identifiers.
 */
#include "help/HelpTopics.h"

namespace HelpTopic {
QStringList DialogTopics() {
    // FromContext turns each number into its digits, e.g. 3080 into "3080".
    return {EditSeries,
            ReportFunctions,
            AddressImport,
            SeriesBrowser,
            IdentLines,
            Transfer,
            AddressBook,
            Overview,
            ReportOptions,
            FromContext(OptionsText1),
            FromContext(OptionsText2),
            FromContext(OptionsPruffer),
            FromContext(OptionsCancel)};
}
} // namespace HelpTopic
