// SPDX-License-Identifier: MIT
#pragma once

#include "core/Subscription.h"

#include <exception>
#include <functional>
#include <memory>

namespace kavex {

template <class T>
struct StreamListener {
    std::function<void(const T&)> onData;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
};

template <class T>
class StreamSource {
public:
    virtual ~StreamSource() = default;
    virtual Subscription listen(StreamListener<T> listener) = 0;
};

// A handle on a source of values, errors and an end. Whether it takes one listener or
// many, and whether it replays, is the source's business (StreamController,
// ReplaySubject, combineLatest). Values always arrive after the publishing call returned.
template <class T>
class Stream {
public:
    Stream() = default;
    explicit Stream(std::shared_ptr<StreamSource<T>> source)
        : _source(std::move(source)) {}

    [[nodiscard]] Subscription listen(std::function<void(const T&)> onData,
                                      std::function<void(std::exception_ptr)> onError = {},
                                      std::function<void()> onDone = {}) const {
        if (!_source) {
            return {};
        }
        return _source->listen({std::move(onData), std::move(onError), std::move(onDone)});
    }
    [[nodiscard]] bool isValid() const { return static_cast<bool>(_source); }

private:
    std::shared_ptr<StreamSource<T>> _source;
};

} // namespace kavex
