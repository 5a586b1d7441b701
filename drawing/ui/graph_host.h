#pragma once
// The drawing generator as the program holds it: the generator with the context object its results
// are queued on. Results posted by the workers run on this object's thread (the user-interface
// thread), one per posted call and in the order posted; when the host goes, the generator is stopped
// and joined first, and results still queued go with the object, freed on this thread.

#include "drawing/graph_generator.h"

#include <QObject>

#include <deque>
#include <mutex>

class CGraphGeneratorHost : public QObject {
    Q_OBJECT
public:
    explicit CGraphGeneratorHost(ondrava::GraphBuilders builders = ondrava::GraphBuilders::Standard(),
                                 QObject* parent = nullptr);
    ~CGraphGeneratorHost() override;

    ondrava::CGraphGenerator& Generator() { return generator_; }

private slots:
    // Runs the oldest result posted.
    void RunNextResult();

private:
    // The results pass through this locked queue, not inside the queued call itself: the order of
    // a result's making before its use is then one that thread checks can see, where Qt's own event
    // queue hands it over out of their sight.
    std::mutex resultsMutex_;
    std::deque<ondrava::CGraphGenerator::Task> results_;
    ondrava::CGraphGenerator generator_;
};
