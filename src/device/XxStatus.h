#pragma once
// What a transfer reports about itself: the state the progress window animates, the icon of a
// log line, and the outcome of the whole transfer. The underlying numbers are the ones the
// transfer log has always used (tamvik-cli prints them).

enum class TXxState : int {
    xsWaiting = 0,    // connecting
    xsReceiving = 1,  // blocks arrive from the instrument
    xsSending = 2,    // a block goes to the instrument
    xsConverting = 3, // decoding or encoding the image
    xsDone = 4,
    xsError = 5,
};

enum class TXxLineIcon : int {
    liRunning = 0,    // the step is in progress
    liDone = 1,       // the step is done
    liStepFailed = 2, // the step failed (a warning or the error line follows)
    liWarning = 3,
    liError = 4,
};

enum class TXxResult : int {
    xrCancelled = -1, // the user cancelled
    xrFailure = 0,    // a step failed, or some received series could not be stored
    xrSuccess = 1,
};
