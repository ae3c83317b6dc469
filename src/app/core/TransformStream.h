// SPDX-License-Identifier: MIT
#pragma once

#include "core/Stream.h"

#include <functional>

namespace kavex {

namespace detail {

template <class T, class R>
class TransformSource : public StreamSource<R> {
public:
    using Step = std::function<void(const T&, const std::function<void(const R&)>&)>;

    TransformSource(Stream<T> upstream, Step step)
        : _upstream(std::move(upstream))
        , _step(std::move(step)) {}

    Subscription listen(StreamListener<R> listener) override {
        auto out = std::make_shared<StreamListener<R>>(std::move(listener));
        auto emitValue = [out](const R& value) {
            if (out->onData) {
                out->onData(value);
            }
        };
        return _upstream.listen(
            [step = _step, emitValue](const T& value) { step(value, emitValue); },
            [out](std::exception_ptr e) {
                if (out->onError) {
                    out->onError(e);
                }
            },
            [out] {
                if (out->onDone) {
                    out->onDone();
                }
            });
    }

private:
    Stream<T> _upstream;
    Step _step;
};

} // namespace detail

// Each upstream value turned into zero or more values by `step(value, push)`; errors and
// the end pass through. Values are forwarded as they arrive, so ordering and the
// asynchronous delivery of the upstream are kept.
template <class R, class T>
Stream<R>
transformStream(Stream<T> upstream,
                std::function<void(const T&, const std::function<void(const R&)>&)> step) {
    return Stream<R>(
        std::make_shared<detail::TransformSource<T, R>>(std::move(upstream), std::move(step)));
}

template <class R, class T, class F>
Stream<R> mapStream(Stream<T> upstream, F map) {
    return transformStream<R, T>(
        std::move(upstream),
        [map = std::move(map)](const T& value, const std::function<void(const R&)>& push) {
            push(map(value));
        });
}

} // namespace kavex
