/*
 * Moves finished tasks from the generator's dispatcher to this object's thread, pairing each
 * queued task with one posted RunNextResult call.
 */
#include "drawing/ui/graph_host.h"

#include <QMetaObject>

#include <utility>

CGraphGeneratorHost::CGraphGeneratorHost(ondrava::GraphBuilders builders, QObject* parent)
    : QObject(parent), generator_(std::move(builders)) {
    generator_.SetDispatcher([this](ondrava::CGraphGenerator::Task task) {
        {
            std::lock_guard lock(resultsMutex_);
            results_.push_back(std::move(task));
        }
        QMetaObject::invokeMethod(this, "RunNextResult", Qt::QueuedConnection);
    });
}

CGraphGeneratorHost::~CGraphGeneratorHost() {
    // The workers post to this object: they end before it does.
    generator_.Exit();
}

void CGraphGeneratorHost::RunNextResult() {
    ondrava::CGraphGenerator::Task task;
    {
        std::lock_guard lock(resultsMutex_);
        if (results_.empty()) return;
        task = std::move(results_.front());
        results_.pop_front();
    }
    // Run after the lock is released, so workers can go on posting meanwhile and a task that
    // itself dispatches does not block on the mutex.
    task();
}
