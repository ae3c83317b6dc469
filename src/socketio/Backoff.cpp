// SPDX-License-Identifier: MIT
#include "Backoff.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace sio {

// Works out reconnection delays that double with each attempt, with the bounds and the jitter
// forced into valid ranges.
Backoff::Backoff(int minMs, int maxMs, double jitter, std::function<double()> random)
    : _min(std::max(0, minMs))
    , _max(std::max(_min, maxMs))
    , _jitter(std::clamp(jitter, 0.0, 1.0))
    , _random(random ? std::move(random)
                     : [] { return QRandomGenerator::global()->generateDouble(); }) {}

int Backoff::duration() {
    // Past 2^31 the exponent only ever lands on max; stop counting there.
    double delay = _min * std::pow(2.0, std::min(_attempts, 31));
    if (_attempts < std::numeric_limits<int>::max()) {
        ++_attempts;
    }
    if (_jitter > 0) {
        const double draw = _random();
        const double deviation = std::floor(draw * _jitter * delay);
        // With a delay of 1000 and jitter 0.5, a draw of 0.34 has the odd digit 3 and gives 1170,
        // while 0.42 gives 790.
        delay = (int(std::floor(draw * 10)) & 1) == 0 ? delay - deviation : delay + deviation;
    }
    // The cap comes after the jitter, so an upward move cannot exceed it.
    return int(std::min(delay, double(_max)));
}

} // namespace sio
