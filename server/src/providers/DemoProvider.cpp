// SPDX-License-Identifier: MIT
#include "providers/DemoProvider.h"

#include "providers/DemoAnswer.h"

#include <QTimer>

namespace kavex::server {

namespace {

class DemoGeneration : public Generation {
public:
    DemoGeneration(QStringList fragments, int delayMs)
        : _fragments(std::move(fragments)) {
        _timer.setInterval(delayMs);
        connect(&_timer, &QTimer::timeout, this, &DemoGeneration::_next);
        _timer.start();
    }

    void abort() override { _timer.stop(); }

private:
    void _next() {
        if (_index >= _fragments.size()) {
            _timer.stop();
            emit finished();
            return;
        }
        emit fragment(_fragments.at(_index++));
    }

    QStringList _fragments;
    qsizetype _index = 0;
    QTimer _timer;
};

} // namespace

std::unique_ptr<Generation> DemoProvider::start(const GenerationRequest& request) {
    return std::make_unique<DemoGeneration>(streamingFragments(demoAnswer(request.prompt)),
                                            _delayMs);
}

} // namespace kavex::server
