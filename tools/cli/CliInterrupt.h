#pragma once
// Ctrl+C (SIGINT) and SIGTERM in tamvik-cli. The first one asks the running command to stop: a
// running transfer is cancelled at once, and every command stops at its next safe point and
// leaves through its usual way out, which removes its working copy and its temporary files and
// releases its holds; the command then ends with ExitStatus. The job database and the output
// files keep their old content. A second signal ends the process at once.
#include <QString>

class TXxThread;

namespace CliInterrupt {
inline constexpr int ExitStatus = 3;

// Installs the handlers; called once at the start of tamvik-cli.
void Install();

// Whether a signal asked the command to stop.
bool Interrupted();

// Throws EAbort with the cancel text of the transfer log when a signal asked the command to stop.
void ThrowIfInterrupted();

// While it lives, a signal also cancels `thread` (at once when one came before).
class TCancelsTransfer {
public:
    explicit TCancelsTransfer(TXxThread& thread);
    ~TCancelsTransfer();
    TCancelsTransfer(const TCancelsTransfer&) = delete;
    TCancelsTransfer& operator=(const TCancelsTransfer&) = delete;
};
} // namespace CliInterrupt
