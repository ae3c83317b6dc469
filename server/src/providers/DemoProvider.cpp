// SPDX-License-Identifier: MIT
#include "providers/DemoProvider.h"

#include "providers/DemoAnswer.h"

#include <QPointer>

namespace kavex::server {

namespace {

class DemoGeneration : public Generation {
public:
    DemoGeneration(QStringList fragments, PacingQueue& pacing, int delayMs)
        : _fragments(std::move(fragments))
        , _pacing(&pacing) {
        _ticket = pacing.add(delayMs, [this] { return _next(); });
    }
    // The provider may go first at shutdown, taking its queue with it.
    ~DemoGeneration() override { abort(); }

    void abort() override {
        if (_pacing) {
            _pacing->remove(_ticket);
        }
    }

private:
    bool _next() {
        if (_index >= _fragments.size()) {
            emit finished();
            return false;
        }
        emit fragment(_fragments.at(_index++));
        return true;
    }

    QStringList _fragments;
    qsizetype _index = 0;
    QPointer<PacingQueue> _pacing;
    PacingQueue::Ticket _ticket = 0;
};

} // namespace

std::unique_ptr<Generation> DemoProvider::start(const GenerationRequest& request) {
    return std::make_unique<DemoGeneration>(streamingFragments(demoAnswer(request.prompt)), _pacing,
                                            _delayMs);
}

} // namespace kavex::server
