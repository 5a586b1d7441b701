#pragma once
// The drawing generator: turns the page the user looks at into the two display lists, off the
// user-interface thread.
//
// Only the user-interface thread touches the request block, GraphState, DrawListSet, the shown lists
// and the live route. A request is handed over as an immutable snapshot with a generation number
// (drawing/graph_request.h). Two long-lived workers build from snapshots into private lists:
//   DrawThreadProc      the page's drawing (the detail list, or none), one build after a 100 ms
//                       debounce of a burst of requests;
//   PlanDrawThreadProc  the route plan (the plan list), at once, one build at a time.
// A newer snapshot cancels the build in progress (the newest request wins). Results come back to the
// user-interface thread through the installed dispatcher; there the newest finished build is swapped
// in and the view is notified, and anything overtaken is dropped, so nothing of a cancelled build is
// ever shown.
//
// Notices to the view target, as (wParam, lParam) (drawing/draw_mode.h): a build that starts from
// idle gives (0, 1); a finished build gives (0, 0), (0, 2), (15, 0); a request that cancels a build
// in progress gives (0, 0).

#include "drawing/build_worker.h"
#include "drawing/draw_mode.h"
#include "drawing/graph_build.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ondrava {

class CGraphGenerator {
public:
    using Task = std::function<void()>;
    // Runs a task later on the user-interface thread; called from the worker threads. The program
    // installs a queued call on a context object that dies with the generator, tests a queue they
    // drain.
    using Dispatcher = std::function<void(Task)>;
    // Receives the notices, on the user-interface thread.
    using NoticeTarget = std::function<void(int wParam, int lParam)>;

    static constexpr std::chrono::milliseconds kDefaultDebounce{100};

    explicit CGraphGenerator(GraphBuilders builders = GraphBuilders::Standard());
    // Exit().
    ~CGraphGenerator();
    CGraphGenerator(const CGraphGenerator&) = delete;
    CGraphGenerator& operator=(const CGraphGenerator&) = delete;

    // ---- Set-up, before StartWorker ----
    void SetDispatcher(Dispatcher dispatcher);
    void SetDebounce(std::chrono::milliseconds debounce);

    // Starts both workers, once. False without a dispatcher, when already started, or after Exit.
    bool StartWorker();
    // Cancels every build, stops and joins both workers, drops results not yet delivered and empties
    // both lists. Idempotent.
    void Exit();

    // ---- User-interface thread ----

    // The view window: where the notices go; empty for nobody.
    void SetNoticeTarget(NoticeTarget target);

    GraphRequest& Request() { return request_; }
    const GraphRequest& Request() const { return request_; }
    // Sets the request's current route (null: nothing can be drawn) and cancels every build, which
    // may read the old one no longer: the caller may free it now.
    void SetCurrentRoute(CRoute* route);

    // DM_CLEAR_DETAIL empties the detail list, DM_CLEAR_PLAN the plan list (the list set is kept); the
    // bridge-item edits change the detail list in place (as RequestRedraw does for them). Other modes
    // are built by the workers: set the request's mode and call RequestRedraw. Returns 0, or -1 for
    // DM_BRIDGE_ITEM_INSERT.
    int BuildDrawing(int mode);

    // Hands the request over: nothing without a current route; the bridge-item edits are applied at
    // once (update and delete then notify as a finished build, unless a build of the page is
    // pending, which then starts again from a fresh snapshot); any other mode cancels the build in
    // progress (state 1: back to 0 with the notice (0, 0)) and is built from a snapshot.
    void RequestRedraw();

    // Builds the route plan from a snapshot of the current route; the request's mode is left alone.
    // False (nothing started) without a current route or a started worker.
    bool StartPlanBuild();

    // 0 idle, 1 building, 2 built and waiting for the view; the view sets 0 when it takes a drawing.
    int GraphState() const { return graphState_; }
    void SetGraphState(int state) { graphState_ = state; }
    // 1 the plan list, 2 the detail list, 3 both.
    int DrawListSet() const { return drawListSet_; }

    CGraphData& PlanList() { return planList_; }
    CGraphData& DetailList() { return detailList_; }
    const CGraphData& PlanList() const { return planList_; }
    const CGraphData& DetailList() const { return detailList_; }

    // The mode of the drawing last taken (DM_PLAN for the plan), which the view keeps its zoom for
    // when it is a bridge-item update or delete; the mode and the profile exaggeration the detail list shown
    // was built with.
    int TakenMode() const { return takenMode_; }
    int DetailMode() const { return detailMode_; }
    int DetailExaggeration() const { return detailExaggeration_; }

    // Whether a build was handed over whose result has not come back yet.
    bool BuildsPending() const { return pageRequest_.has_value() || planPending_; }

private:
    struct Result;

    void DrawThreadProc(std::unique_ptr<GraphSnapshot> snapshot, const CancelToken& token);
    void PlanDrawThreadProc(std::unique_ptr<GraphSnapshot> snapshot, const CancelToken& token);
    using OnUiThread = std::function<void(CGraphGenerator&, Result&)>;
    // Queues `onUiThread` with the payload for the user-interface thread; the payload is freed there
    // also when the generator has gone meanwhile.
    void Deliver(OnUiThread onUiThread, std::shared_ptr<Result> payload);

    void OnPageStarted(std::uint64_t generation);
    void OnPageDropped(Result& result);
    void OnPageFinished(Result& result);
    void OnPlanFinished(Result& result);

    void ApplyBridgeItemEdit(int mode);
    void SubmitPage(const GraphRequest& values, int mode);
    void CancelBuildInProgress();
    void FinishedNotices();
    void Notify(int wParam, int lParam);

    GraphBuilders builders_;
    Dispatcher dispatcher_;
    NoticeTarget target_;
    GraphRequest request_;
    int graphState_ = kGraphIdle;
    int drawListSet_ = kInitialDrawListSet;
    int takenMode_ = DM_PLAN;
    int detailMode_ = DM_PLAN;
    int detailExaggeration_ = 0;
    CGraphData planList_;
    CGraphData detailList_;

    // The page request whose build has not come back yet (its values, to start it again after an
    // in-place edit), and its generation; whether a plan build is out, and its generation.
    struct PageRequest {
        GraphRequest values;
        int mode = DM_PLAN;
        std::uint64_t generation = 0;
    };
    std::optional<PageRequest> pageRequest_;
    bool planPending_ = false;
    std::uint64_t planGeneration_ = 0;

    CBuildWorker pageWorker_{kDefaultDebounce};
    CBuildWorker planWorker_;
    bool exited_ = false;
    // Results still queued when the generator goes see this expire and only free what they carry.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace ondrava
