#pragma once
// A stand-in for the CAD program: the link answers from a script (connect result, picked points,
// typed texts, selections) and records every operation it is sent, with its arguments, in order. A
// chosen operation can be made to fail. Installed for one test with ScopedAcadLink.

#include "drawing/acad_link.h"
#include "platform/docview/main_window.h"

#include <QWidget>

#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ondrava::test {

// What the scripted CAD program answers and what it was sent.
struct CadScript {
    // ---- Answers ----
    int connectResult = 1;
    std::deque<std::pair<bool, AcadPoint>> points;     // GetPoint in turn; false: the user gave none (Esc)
    std::deque<std::string> strings;                    // GetString in turn; none left: empty
    std::deque<std::vector<AcadEntity>> selections;     // SelectOnScreen in turn; none left: nothing picked
    // An operation (its recorded text, e.g. "AddLine 0 0 1 1") for which this is true answers 0.
    std::function<bool(const std::string& operation)> fails;

    // ---- What was sent ----
    std::vector<int> connectModes;
    std::vector<std::string> prompts;
    std::vector<bool> baseGiven;
    std::vector<std::string> filters;
    std::vector<std::pair<AcadPoint, AcadPoint>> lines;
    struct Text {
        std::string text;
        AcadPoint at;
        double height;
    };
    std::vector<Text> texts;
    // Every drawing and program operation, in order: its name and arguments ("%g"), e.g.
    // "AddLayer 线元", "SetColour 1", "AddArc 0 0 10 0 1.5708", "SendCommand zoom e ".
    std::vector<std::string> operations;
    int connects = 0;
    int disconnects = 0;
    // The program's main window was hidden while the user picked in the CAD program.
    bool windowHiddenWhilePicking = false;
    // The CAD program was hidden (SetVisible false) when an entity was added.
    bool addedWhileHidden = false;
};

class ScriptedAcadLink : public CAcadLink {
public:
    explicit ScriptedAcadLink(CadScript& script) : s_(script) {}

    int Connect(int mode) override {
        s_.connectModes.push_back(mode);
        ++s_.connects;
        return s_.connectResult;
    }
    void Disconnect() override { ++s_.disconnects; }
    int GetPoint(const std::string& prompt, const AcadPoint* base, AcadPoint* out) override {
        s_.prompts.push_back(prompt);
        s_.baseGiven.push_back(base != nullptr);
        NotePicking();
        if (s_.points.empty() || !s_.points.front().first) {
            if (!s_.points.empty()) s_.points.pop_front();
            return 0;
        }
        *out = s_.points.front().second;
        s_.points.pop_front();
        return 1;
    }
    std::string GetString(const std::string& prompt) override {
        s_.prompts.push_back(prompt);
        if (s_.strings.empty()) return {};
        std::string answer = s_.strings.front();
        s_.strings.pop_front();
        return answer;
    }
    std::vector<AcadEntity> SelectOnScreen(const std::string& filter) override {
        s_.filters.push_back(filter);
        NotePicking();
        if (s_.selections.empty()) return {};
        std::vector<AcadEntity> picked = std::move(s_.selections.front());
        s_.selections.pop_front();
        return picked;
    }

    int AddLayer(const std::string& name) override { return Record("AddLayer " + name); }
    int LoadLineType(const std::string& name, const std::string& file) override {
        return Record("LoadLineType " + name + " " + file);
    }
    int AddLine(const AcadPoint& from, const AcadPoint& to) override {
        const int added = Added("AddLine" + Numbers({from.x, from.y, to.x, to.y}));
        if (added) s_.lines.emplace_back(from, to);
        return added;
    }
    int AddPolyline(const std::vector<double>& xy) override { return Added("AddPolyline" + Numbers(xy)); }
    int AddCircle(const AcadPoint& centre, double radius) override {
        return Added("AddCircle" + Numbers({centre.x, centre.y, radius}));
    }
    int AddArc(const AcadPoint& centre, double radius, double startAngle, double endAngle) override {
        return Added("AddArc" + Numbers({centre.x, centre.y, radius, startAngle, endAngle}));
    }
    int AddText(const std::string& text, const AcadPoint& at, double height) override {
        const int added = Added("AddText " + text + Numbers({at.x, at.y, height}));
        if (added) s_.texts.push_back({text, at, height});
        return added;
    }
    // Whole, not "%g": RGB values pass as colour indices (grey is 8421504).
    void SetColour(int index) override { Record("SetColour " + std::to_string(index)); }
    void SetLayer(const std::string& name) override { Record("SetLayer " + name); }
    void SetLineType(const std::string& name) override { Record("SetLineType " + name); }
    void SetLineTypeScale(double scale) override { Record("SetLineTypeScale" + Numbers({scale})); }
    void SetTextRotation(double radians) override { Record("SetTextRotation" + Numbers({radians})); }
    void SetTextWidthFactor(double factor) override { Record("SetTextWidthFactor" + Numbers({factor})); }
    void SetVisible(bool visible) override {
        visible_ = visible;
        Record(visible ? "SetVisible 1" : "SetVisible 0");
    }
    void SendCommand(const std::string& command) override { Record("SendCommand " + command); }
    void Regenerate() override { Record("Regenerate"); }

    // " %g %g ..." of the values.
    static std::string Numbers(const std::vector<double>& values) {
        std::string text;
        char buffer[40];
        for (double v : values) {
            std::snprintf(buffer, sizeof buffer, " %g", v);
            text += buffer;
        }
        return text;
    }

private:
    int Record(const std::string& operation) {
        s_.operations.push_back(operation);
        return s_.fails && s_.fails(operation) ? 0 : 1;
    }
    int Added(const std::string& operation) {
        if (!visible_) s_.addedWhileHidden = true;
        return Record(operation);
    }
    void NotePicking() {
        if (MainWindow() != nullptr && !MainWindow()->isVisible()) s_.windowHiddenWhilePicking = true;
    }

    CadScript& s_;
    bool visible_ = true;
};

// Entities as the CAD program hands them over (x east, y north).
inline AcadEntity CadLine(double x1, double y1, double x2, double y2) {
    AcadEntity e;
    e.type = AcadEntity::kLine;
    e.start = {x1, y1, 0};
    e.end = {x2, y2, 0};
    return e;
}

// Counter-clockwise from start to end about the centre.
inline AcadEntity CadArc(double x1, double y1, double x2, double y2, double radius, AcadPoint centre) {
    AcadEntity e = CadLine(x1, y1, x2, y2);
    e.type = AcadEntity::kArc;
    e.radius = radius;
    e.centre = centre;
    return e;
}

// The counter-clockwise arc of at most half a circle: its centre lies left of the chord (on the
// chord's middle when the chord is longer than the diameter).
inline AcadEntity CadArc(double x1, double y1, double x2, double y2, double radius) {
    const double dx = x2 - x1, dy = y2 - y1, chord = std::hypot(dx, dy);
    const double half = chord / 2.0;
    const double apart =
        chord > 0.0 && radius > half ? std::sqrt(radius * radius - half * half) / chord : 0.0;
    return CadArc(x1, y1, x2, y2, radius, {(x1 + x2) / 2.0 - dy * apart, (y1 + y2) / 2.0 + dx * apart, 0.0});
}

inline AcadEntity CadPolyline(std::vector<double> xy, std::vector<double> bulges = {}) {
    AcadEntity e;
    e.type = AcadEntity::kPolyline;
    e.coordinates = std::move(xy);
    e.bulges = std::move(bulges);
    return e;
}

// Installs the scripted link for the scope; the factory it replaced comes back after.
class ScopedAcadLink {
public:
    explicit ScopedAcadLink(CadScript& script)
        : previous_(InstallAcadLinkFactory([&script] { return std::make_unique<ScriptedAcadLink>(script); })) {}
    ~ScopedAcadLink() { InstallAcadLinkFactory(std::move(previous_)); }
    ScopedAcadLink(const ScopedAcadLink&) = delete;
    ScopedAcadLink& operator=(const ScopedAcadLink&) = delete;

private:
    AcadLinkFactory previous_;
};

} // namespace ondrava::test
