// SPDX-License-Identifier: MIT
#pragma once

#include "providers/Generation.h"

namespace kavex::server {

// Built in and needs nothing: streams the demonstration answer at a reading pace.
class DemoProvider : public ModelProvider {
public:
    // delayMs between fragments; 0 sends one fragment per turn of the event loop.
    explicit DemoProvider(int delayMs)
        : _delayMs(delayMs) {}

    std::unique_ptr<Generation> start(const GenerationRequest& request) override;

private:
    int _delayMs;
};

} // namespace kavex::server
