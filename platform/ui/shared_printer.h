#pragma once
// The program's one printer. The page set-up command edits it and the data grid prints and previews
// on it, so that the printer, paper and margins chosen once hold for every later print.

class QPrinter;

namespace ondrava {

// The printer, made with the desktop's default settings on first use.
QPrinter& SharedPrinter();
// Lets go of the printer (at exit, while the application object still stands); the next
// SharedPrinter makes a new one.
void ReleaseSharedPrinter();

} // namespace ondrava
