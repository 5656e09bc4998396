#pragma once

#include "ResultsStore.h"

#include <QList>
#include <QStringList>

// A store whose answers come later, as a server's do: each operation waits
// in `waiting` until the test answers it, and says it waits when told.
class LateStore final : public ResultsStore {
public:
    QList<Done> waiting;
    QList<FinishedTest> stored;
    QStringList operations;

    void store(const FinishedTest &test, Done done) override
    {
        stored << test;
        operations << QStringLiteral("store");
        waiting << std::move(done);
    }
    void read(Done done) override
    {
        operations << QStringLiteral("read");
        waiting << std::move(done);
    }
    void clear(Done done) override
    {
        operations << QStringLiteral("clear");
        waiting << std::move(done);
    }
    void answer(const Outcome &outcome) { waiting.takeFirst()(outcome); }
    // What a store says while it waits (empty text: no longer).
    void note(const QString &text) const { tellWaiting(text); }
};
