// SPDX-License-Identifier: MIT
// The signals that ask a program to end: a hangup (the terminal closed, the
// user logged out), an interrupt or a quit typed at the terminal, and a
// termination (a session or service manager ending). Each becomes a quit
// request, which the program answers as it answers the window's close
// button, so unsaved work is kept. A handler may safely do almost nothing,
// so it only notes that the signal came; the program's own loop reads the
// note at its next check.
#pragma once

#include <string_view>

namespace tumbla {

enum class quitSignal { hangup, quit, terminate, interrupt };

// Installs the handlers. A signal ignored when the program started stays
// ignored: whoever started it so (nohup, a shell's background job) chose that.
void catchQuitSignals();

// Whether one of the signals has come since catchQuitSignals. A quit signal
// is never taken back: once asked, the program is ending.
bool quitSignalCaught();

// Sends the signal to this thread of this process, as another program
// would send it to the process; with the handlers installed it returns once
// the handler has run.
void raiseQuitSignal(quitSignal which);

// The signal of a name as kill(1) takes it, "HUP", "QUIT", "TERM" or "INT";
// false for any other name.
bool quitSignalNamed(std::string_view name, quitSignal& which);

}  // namespace tumbla
