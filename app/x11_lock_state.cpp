// The lock state from the X server's keyboard indicators. Kept apart from the Qt code: the X headers
// define macros (None, Bool, Status) that Qt's headers also use.

#include "app/lock_state.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace ondrava {

namespace {

class X11LockSource : public ILockStateSource {
public:
    explicit X11LockSource(Display* display)
        : display_(display), caps_(Indicator("Caps Lock")), num_(Indicator("Num Lock")),
          scroll_(Indicator("Scroll Lock")) {}
    ~X11LockSource() override { XCloseDisplay(display_); }

    std::optional<LockKeyState> Read() override {
        LockKeyState state;
        if (!IsOn(caps_, &state.caps) || !IsOn(num_, &state.num) || !IsOn(scroll_, &state.scroll))
            return std::nullopt;
        return state;
    }

private:
    Atom Indicator(const char* name) { return XInternAtom(display_, name, False); }

    // An indicator the keyboard map does not name counts as off.
    bool IsOn(Atom indicator, bool* on) {
        Bool state = False;
        if (indicator == 0) {
            *on = false;
            return true;
        }
        if (!XkbGetNamedIndicator(display_, indicator, nullptr, &state, nullptr, nullptr)) {
            *on = false;
            return true;
        }
        *on = state != False;
        return true;
    }

    Display* display_;
    Atom caps_;
    Atom num_;
    Atom scroll_;
};

} // namespace

std::unique_ptr<ILockStateSource> MakeX11LockSource(const char* displayName) {
    int event = 0, error = 0, reason = 0;
    int major = XkbMajorVersion, minor = XkbMinorVersion;
    Display* display = XkbOpenDisplay(displayName, &event, &error, &major, &minor, &reason);
    if (display == nullptr) return nullptr;
    return std::make_unique<X11LockSource>(display);
}

} // namespace ondrava
