#pragma once
// The message sink: every message box of the program goes through one installable handler. The
// program installs one that shows a dialog on the user-interface thread; tests install a recorder that
// answers with scripted buttons. Engines call it without knowing which.
//
// The type flags and button results keep the meaning (and values) the message texts of the program
// were written against: MB_OK, MB_YESNO | MB_ICONEXCLAMATION, ... and IDOK, IDYES, ...

#include <functional>
#include <string>
#include <string_view>

// Buttons.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
inline constexpr unsigned MB_ICONHAND = MB_ICONERROR;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr unsigned MB_ICONMASK = 0xF0;
// The second button is the default one.
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFMASK = 0xF00;

// Results: the button pressed. 0 means that nothing was shown.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

namespace ondrava {

struct MessageRequest {
    std::string text; // UTF-8
    unsigned type = MB_OK;
};

using MessageHandler = std::function<int(const MessageRequest&)>;

// Installs a handler and returns the one it replaces. An empty handler restores the fallback, which
// writes the message to standard error and answers as a cautious user would: OK where OK is the only
// button, otherwise Cancel or No, so an unattended run never confirms a question.
MessageHandler InstallMessageHandler(MessageHandler handler);

// Passes one message to the installed handler and returns its button.
int ShowMessage(std::string_view utf8Text, unsigned type);

// Shows a message the program wrote in UTF-8 and returns its button. An empty text shows nothing, and
// a message that cannot be built for want of memory is left out (0 then): telling of a failure must
// not fail in its turn.
int ShowUtf8Message(std::string_view utf8Text, unsigned type = MB_OK);

// The answer of the fallback: OK, Cancel or No according to the buttons of `type`.
int CautiousAnswer(unsigned type);

} // namespace ondrava
