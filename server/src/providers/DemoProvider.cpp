// SPDX-License-Identifier: MIT
#include "providers/DemoProvider.h"

#include "providers/DemoAnswer.h"

#include <QPointer>

namespace kavex::server {

namespace {

class DemoGeneration : public Generation {
public:
    // Only the text is kept, and each fragment cut from it when it is due: thousands of
    // answers at once would otherwise each hold a second copy in pieces.
    DemoGeneration(QString text, PacingQueue& pacing, int delayMs)
        : _text(std::move(text))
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
        if (_position >= _text.size()) {
            emit finished();
            return false;
        }
        const qsizetype end = nextFragmentEnd(_text, _position);
        emit fragment(_text.mid(_position, end - _position));
        _position = end;
        return true;
    }

    QString _text;
    qsizetype _position = 0;
    QPointer<PacingQueue> _pacing;
    PacingQueue::Ticket _ticket = 0;
};

} // namespace

std::unique_ptr<Generation> DemoProvider::start(const GenerationRequest& request) {
    return std::make_unique<DemoGeneration>(demoAnswer(request.prompt), _pacing, _delayMs);
}

} // namespace kavex::server
