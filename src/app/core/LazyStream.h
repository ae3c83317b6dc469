// SPDX-License-Identifier: MIT
#pragma once

#include "core/Stream.h"

#include <functional>

namespace kavex {

namespace detail {

template <class T>
class LazySource : public StreamSource<T> {
public:
    LazySource(Stream<T> inner, std::function<void()> start)
        : _inner(std::move(inner))
        , _start(std::move(start)) {}
    Subscription listen(StreamListener<T> listener) override {
        Subscription subscription = _inner.listen(
            std::move(listener.onData), std::move(listener.onError), std::move(listener.onDone));
        if (auto start = std::exchange(_start, nullptr)) {
            start();
        }
        return subscription;
    }

private:
    Stream<T> _inner;
    std::function<void()> _start;
};

} // namespace detail

// `inner`, with `start` run once, right after the first listener subscribed: work that
// feeds a stream begins only when somebody listens.
template <class T>
Stream<T> lazyStream(Stream<T> inner, std::function<void()> start) {
    return Stream<T>(std::make_shared<detail::LazySource<T>>(std::move(inner), std::move(start)));
}

} // namespace kavex
