#pragma once
// The drawing generator as the program holds it: the generator with the context object its results
// are queued on. Results posted by the workers run on this object's thread (the user-interface
// thread); when the host goes, the generator is stopped and joined first, and results still queued
// go with the object, freed on this thread.

#include "drawing/graph_generator.h"

#include <QObject>

class CGraphGeneratorHost : public QObject {
    Q_OBJECT
public:
    explicit CGraphGeneratorHost(ondrava::GraphBuilders builders = ondrava::GraphBuilders::Standard(),
                                 QObject* parent = nullptr);
    ~CGraphGeneratorHost() override;

    ondrava::CGraphGenerator& Generator() { return generator_; }

private:
    ondrava::CGraphGenerator generator_;
};
