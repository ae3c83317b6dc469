// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace sio {

// Exponential delays between reconnection attempts: min·2^attempt, moved up or down by at
// most jitter·delay at random, never above max.
class Backoff {
public:
    // random answers a number in [0, 1); the default draws from the system generator.
    Backoff(int minMs, int maxMs, double jitter, std::function<double()> random = {});

    // The delay before the next attempt; counts that attempt.
    int duration();
    void reset() { _attempts = 0; }
    [[nodiscard]] int attempts() const { return _attempts; }

private:
    int _min;
    int _max;
    double _jitter;
    std::function<double()> _random;
    int _attempts = 0;
};

} // namespace sio
