#pragma once
// Command targets: objects that handle menu and toolbar commands by their numeric id, and say whether
// a command is enabled or checked.
//
// A target registers a handler per id (OnCommand) and, where the state depends on the data, an
// update handler (OnUpdateCommand). The command router (platform/docview/command_router.h) asks the
// targets in turn: the active view, the document, the frame, the application.

#include <QString>

#include <functional>
#include <map>

// The state of one command as its update handler leaves it.
class CCmdUI {
public:
    explicit CCmdUI(int id) : id_(id) {}

    int Id() const { return id_; }
    void Enable(bool on = true) { enabled_ = on; }
    void SetCheck(int check = 1) { checked_ = check != 0; }
    void SetText(const QString& text) {
        text_ = text;
        textSet_ = true;
    }
    // Shows or hides the command's menu entry (an entry left alone keeps what it is).
    void Show(bool on) {
        visible_ = on;
        visibleSet_ = true;
    }

    bool Enabled() const { return enabled_; }
    bool Checked() const { return checked_; }
    bool TextSet() const { return textSet_; }
    const QString& Text() const { return text_; }
    bool VisibleSet() const { return visibleSet_; }
    bool Visible() const { return visible_; }

private:
    int id_;
    bool enabled_ = true;
    bool checked_ = false;
    bool textSet_ = false;
    bool visibleSet_ = false;
    bool visible_ = true;
    QString text_;
};

class CCmdTarget {
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;

    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Runs the handler of `id`; false when this target has none.
    bool OnCmdMsg(int id);
    // Runs the update handler of `id` on `ui`; false when this target has none.
    bool OnUpdateCmdUI(CCmdUI& ui);
    bool HasCommandHandler(int id) const { return commands_.count(id) != 0; }

protected:
    void OnCommand(int id, Handler handler);
    void OnUpdateCommand(int id, UpdateHandler handler);

private:
    std::map<int, Handler> commands_;
    std::map<int, UpdateHandler> updates_;
};
