#include "drawing/ui/graph_host.h"

#include <QMetaObject>

CGraphGeneratorHost::CGraphGeneratorHost(ondrava::GraphBuilders builders, QObject* parent)
    : QObject(parent), generator_(std::move(builders)) {
    generator_.SetDispatcher([this](ondrava::CGraphGenerator::Task task) {
        QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
    });
}

CGraphGeneratorHost::~CGraphGeneratorHost() {
    // The workers post to this object: they end before it does.
    generator_.Exit();
}
