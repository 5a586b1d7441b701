/*
 * Runs drawing builds on two workers, one for pages and one for the plan, and swaps the results in
 * on the user-interface thread. A request is frozen into a snapshot under a new generation number;
 * the worker fills a list of its own from it, and Deliver posts the result back through the
 * dispatcher. There the handler takes it only if its generation is still the awaited one, then
 * sends the notices. Bridge item edits skip the workers and change the shown detail list at once.
 * The worker functions read just the builders, the dispatcher and the alive marker of this object,
 * so the dispatcher must be set before StartWorker.
 */
#include "drawing/graph_generator.h"

#include "platform/message_sink.h"

#include <new>

namespace ondrava {

// What a worker hands back: the snapshot (freed on the user-interface thread) and the built lists.
struct CGraphGenerator::Result {
    // Filled on each path that ends a build, because the handlers read the generation from it.
    std::unique_ptr<GraphSnapshot> snapshot;
    // Null when the build was dropped before it began or there was no memory for the list.
    std::unique_ptr<CGraphData> lists;
    int code = 0;
    std::string message; // the build's deferred message
};

CGraphGenerator::CGraphGenerator(GraphBuilders builders) : builders_(std::move(builders)) {}

CGraphGenerator::~CGraphGenerator() {
    Exit();
}

void CGraphGenerator::SetDispatcher(Dispatcher dispatcher) {
    // Ignored once the workers run, as they read the dispatcher without a lock.
    if (!pageWorker_.Started()) dispatcher_ = std::move(dispatcher);
}

void CGraphGenerator::SetDebounce(std::chrono::milliseconds debounce) {
    if (!pageWorker_.Started()) pageWorker_.SetDebounce(debounce);
}

void CGraphGenerator::SetNoticeTarget(NoticeTarget target) {
    target_ = std::move(target);
}

bool CGraphGenerator::StartWorker() {
    // Exit is final: after it the workers cannot be started again.
    if (exited_ || !dispatcher_ || pageWorker_.Started()) return false;
    pageWorker_.Start(
        [this](std::unique_ptr<GraphSnapshot> s, const CancelToken& t) { DrawThreadProc(std::move(s), t); });
    planWorker_.Start([this](std::unique_ptr<GraphSnapshot> s, const CancelToken& t) {
        PlanDrawThreadProc(std::move(s), t);
    });
    return true;
}

void CGraphGenerator::Exit() {
    if (exited_) return;
    // Set first, so that SubmitPage and StartPlanBuild refuse new work from here on. The new
    // generations then cancel the tokens of running builds, which lets Stop find builders that are
    // already giving up.
    exited_ = true;
    pageWorker_.NextGeneration();
    planWorker_.NextGeneration();
    pageWorker_.Stop();
    planWorker_.Stop();
    // Snapshots still waiting are freed here, on the user-interface thread.
    pageWorker_.TakeWaiting();
    planWorker_.TakeWaiting();
    // Results already posted but not yet run find this marker gone and leave the generator alone.
    // It follows the stops because Deliver reads it on the worker threads.
    alive_.reset();
    pageRequest_.reset();
    planPending_ = false;
    planList_.Clear();
    detailList_.Clear();
}

void CGraphGenerator::SetCurrentRoute(CRoute* route) {
    // Builds for the previous route are cancelled, waiting ones are taken back and the awaited
    // requests forgotten, so no late result is accepted. The shown lists stay, and no new build is
    // started here.
    request_.currentRoute = route;
    pageWorker_.NextGeneration();
    planWorker_.NextGeneration();
    pageWorker_.TakeWaiting();
    planWorker_.TakeWaiting();
    pageRequest_.reset();
    planPending_ = false;
    CancelBuildInProgress();
}

int CGraphGenerator::BuildDrawing(int mode) {
    if (mode == DM_CLEAR_DETAIL) {
        detailList_.Clear();
        return 0;
    }
    if (mode == DM_CLEAR_PLAN) {
        planList_.Clear();
        return 0;
    }
    // Only the clears and the bridge item edits are done here, on the caller's thread; other modes
    // return 0 untouched and go through RequestRedraw or StartPlanBuild.
    if (!IsBridgeItemEdit(mode)) return 0;
    const GraphSnapshot live = LiveGraphRequest(request_, mode);
    // The target is the shown list itself, and the default token never cancels, so an edit is not
    // broken off halfway by a newer request.
    GraphBuild build{live, detailList_, CancelToken()};
    drawListSet_ = DrawListSetForMode(mode, drawListSet_);
    // Qualified, since the plain name would find this member function instead.
    return ondrava::BuildDrawing(build, builders_);
}

void CGraphGenerator::RequestRedraw() {
    if (request_.currentRoute == nullptr) return;
    const int mode = request_.mode;
    if (IsBridgeItemEdit(mode)) {
        ApplyBridgeItemEdit(mode);
        return;
    }
    // Puts a build still marked as running back to idle, the state OnPageStarted requires before
    // it announces the next one.
    CancelBuildInProgress();
    SubmitPage(request_, mode);
}

bool CGraphGenerator::StartPlanBuild() {
    if (request_.currentRoute == nullptr || !planWorker_.Started() || exited_) return false;
    // Taken before the freeze, so a plan still being built is cancelled even when no snapshot can
    // be made.
    const std::uint64_t generation = planWorker_.NextGeneration();
    std::unique_ptr<GraphSnapshot> snapshot = FreezeGraphRequest(request_, DM_PLAN, generation);
    if (!snapshot) return false;
    planWorker_.Submit(std::move(snapshot));
    planPending_ = true;
    planGeneration_ = generation;
    return true;
}

void CGraphGenerator::ApplyBridgeItemEdit(int mode) {
    const int result = BuildDrawing(mode);
    if (pageRequest_) {
        // The build of the page started before this edit and would bring the item back as it was:
        // start it again from the route as it is now.
        const PageRequest page = *pageRequest_;
        // `page` is a copy because the notice sent here and SubmitPage can both change
        // pageRequest_ while its values are still needed. The finished notices are left to the
        // restarted build.
        CancelBuildInProgress();
        SubmitPage(page.values, page.mode);
        return;
    }
    if (mode == DM_BRIDGE_ITEM_INSERT || result != 0) return;
    takenMode_ = mode;
    FinishedNotices();
}

void CGraphGenerator::SubmitPage(const GraphRequest& values, int mode) {
    if (!pageWorker_.Started() || exited_) return;
    // The new generation overtakes the running build even if the freeze below fails; then no page
    // is awaited at all.
    const std::uint64_t generation = pageWorker_.NextGeneration();
    std::unique_ptr<GraphSnapshot> snapshot = FreezeGraphRequest(values, mode, generation);
    if (!snapshot) {
        pageRequest_.reset();
        return;
    }
    pageWorker_.Submit(std::move(snapshot));
    // Recorded after Submit, though the worker may already be running. That works as long as the
    // dispatcher queues its calls for this thread and does not run them on the worker.
    pageRequest_ = PageRequest{values, mode, generation};
}

void CGraphGenerator::CancelBuildInProgress() {
    // Silent unless a build was announced, so a request that is still waiting causes no idle
    // notice.
    if (graphState_ != kGraphBuilding) return;
    graphState_ = kGraphIdle;
    Notify(kNoticeState, kGraphIdle);
}

void CGraphGenerator::FinishedNotices() {
    // The state is set before each notice, so a target that reads it back sees the value it was
    // told. The callers must have the new list and takenMode_ in place first, since the last
    // notice invites the target to take the drawing.
    graphState_ = kGraphIdle;
    Notify(kNoticeState, kGraphIdle);
    graphState_ = kGraphBuilt;
    Notify(kNoticeState, kGraphBuilt);
    Notify(kNoticeTakeDrawing, 0);
}

void CGraphGenerator::Notify(int wParam, int lParam) {
    if (target_) target_(wParam, lParam);
}

// ---- Worker threads ----

void CGraphGenerator::Deliver(OnUiThread onUiThread, std::shared_ptr<Result> payload) {
    std::weak_ptr<int> alive = alive_;
    dispatcher_([this, alive, onUiThread = std::move(onUiThread), payload = std::move(payload)] {
        // Whatever happens, the snapshot and the lists die here, on the user-interface thread.
        Result taken;
        // Emptied into a local, so the contents are freed when this call ends, whichever thread
        // drops the last copy of the closure.
        if (payload) taken = std::move(*payload);
        if (alive.lock() && onUiThread) onUiThread(*this, taken);
    });
}

void CGraphGenerator::DrawThreadProc(std::unique_ptr<GraphSnapshot> snapshot, const CancelToken& token) {
    auto payload = std::make_shared<Result>();
    if (snapshot->route == nullptr || token.Cancelled()) {
        payload->snapshot = std::move(snapshot);
        payload->code = 1;
        Deliver([](CGraphGenerator& g, Result& r) { g.OnPageDropped(r); }, std::move(payload));
        return;
    }
    // Kept by value: the started notice runs later, when the snapshot may have been moved on or
    // freed.
    const std::uint64_t generation = snapshot->generation;
    Deliver([generation](CGraphGenerator& g, Result&) { g.OnPageStarted(generation); }, nullptr);
    payload->lists.reset(new (std::nothrow) CGraphData);
    if (payload->lists) {
        GraphBuild build{*snapshot, *payload->lists, token};
        payload->code = ondrava::BuildDrawing(build, builders_);
        payload->message = std::move(build.deferredMessage);
    } else {
        payload->code = -1;
    }
    // Only after the build, which reads the snapshot by reference.
    payload->snapshot = std::move(snapshot);
    Deliver([](CGraphGenerator& g, Result& r) { g.OnPageFinished(r); }, std::move(payload));
}

void CGraphGenerator::PlanDrawThreadProc(std::unique_ptr<GraphSnapshot> snapshot, const CancelToken& token) {
    auto payload = std::make_shared<Result>();
    payload->lists.reset(new (std::nothrow) CGraphData);
    if (!payload->lists) {
        payload->code = -1;
    } else {
        GraphBuild build{*snapshot, *payload->lists, token};
        int code;
        try {
            // Calls the plan builder directly, as the free BuildDrawing builds nothing for
            // DM_PLAN. With the hook empty the code is 0, and an empty plan replaces the shown
            // one.
            code = builders_.plan ? builders_.plan(build) : 0;
        } catch (...) {
            code = -1;
        }
        // An overtaken build counts as cancelled even if the builder reached its end or failed.
        payload->code = token.Cancelled() ? 1 : code;
    }
    payload->snapshot = std::move(snapshot);
    Deliver([](CGraphGenerator& g, Result& r) { g.OnPlanFinished(r); }, std::move(payload));
}

// ---- Back on the user-interface thread ----

void CGraphGenerator::OnPageStarted(std::uint64_t generation) {
    if (!pageRequest_ || pageRequest_->generation != generation) return;
    if (graphState_ != kGraphIdle) return;
    graphState_ = kGraphBuilding;
    Notify(kNoticeState, kGraphBuilding);
}

void CGraphGenerator::OnPageDropped(Result& result) {
    // Forgets the request only if it is still this one: when generation 5 is dropped while 6 is
    // awaited, 6 stays. There is no busy state to undo, as a dropped build never announced itself.
    if (pageRequest_ && pageRequest_->generation == result.snapshot->generation) pageRequest_.reset();
}

void CGraphGenerator::OnPageFinished(Result& result) {
    const GraphSnapshot& snapshot = *result.snapshot;
    if (!pageRequest_ || pageRequest_->generation != snapshot.generation) return; // overtaken
    pageRequest_.reset();
    if (result.code != 0 || !result.lists) {
        // A build that failed leaves the shown drawing, and no busy state behind.
        CancelBuildInProgress();
        return;
    }
    detailList_ = std::move(*result.lists);
    drawListSet_ = DrawListSetForMode(snapshot.mode, drawListSet_);
    takenMode_ = snapshot.mode;
    // Mode and exaggeration come from the snapshot, not from request_, which may have changed
    // while the build ran; they must describe the list now shown.
    detailMode_ = snapshot.mode;
    detailExaggeration_ = snapshot.values.profileExaggeration;
    FinishedNotices();
    // Last: the message may wait for the user, with the drawing already shown behind it.
    if (!result.message.empty()) ShowUtf8Message(result.message);
}

void CGraphGenerator::OnPlanFinished(Result& result) {
    if (!planPending_ || planGeneration_ != result.snapshot->generation) return; // overtaken
    planPending_ = false;
    // A failed plan keeps the old one on view and sends no notice.
    if (result.code != 0 || !result.lists) return;
    planList_ = std::move(*result.lists);
    takenMode_ = DM_PLAN;
    FinishedNotices();
}

} // namespace ondrava
