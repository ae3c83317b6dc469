// SPDX-License-Identifier: MIT
#pragma once

#include "providers/Generation.h"
#include "providers/PacingQueue.h"

namespace kavex::server {

// Built in and needs nothing: streams the demonstration answer at a reading pace. Every
// answer it streams is paced by one queue, on the thread that owns the provider.
class DemoProvider : public ModelProvider {
public:
    // delayMs between fragments; 0 sends one fragment per turn of the event loop.
    explicit DemoProvider(int delayMs)
        : _delayMs(delayMs) {
        // A few milliseconds either way are not seen at a reading pace.
        _pacing.setSlackMs(std::min(delayMs / 8, 4));
    }

    std::unique_ptr<Generation> start(const GenerationRequest& request) override;

    [[nodiscard]] const PacingQueue& pacing() const { return _pacing; }

private:
    int _delayMs;
    PacingQueue _pacing;
};

} // namespace kavex::server
