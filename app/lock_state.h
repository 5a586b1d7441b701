#pragma once
// The keyboard's lock keys as the desktop reports them, for the status bar's indicators.

#include <memory>
#include <optional>

namespace ondrava {

struct LockKeyState {
    bool caps = false;
    bool num = false;
    bool scroll = false;
    bool operator==(const LockKeyState&) const = default;
};

// Where the lock state comes from. Read gives none when the desktop cannot say.
class ILockStateSource {
public:
    virtual ~ILockStateSource() = default;
    virtual std::optional<LockKeyState> Read() = 0;
};

// The X server's keyboard indicators ("Caps Lock", "Num Lock", "Scroll Lock", through XKB) on its own
// connection to `displayName` (null: $DISPLAY). Null when the display cannot be opened or has no XKB.
std::unique_ptr<ILockStateSource> MakeX11LockSource(const char* displayName);

} // namespace ondrava
