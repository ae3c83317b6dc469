// SPDX-License-Identifier: MIT
#pragma once

#include "core/Stream.h"

#include <optional>

namespace kavex {

namespace detail {

// Joins two streams by remembering the latest value of each. Every listen() builds a separate Run
// and subscribes to a, then b; both feed push(), which emits only when both slots are filled.
// Errors from either side are passed on without ending the run. The returned subscription is the
// Run's lasting owner, while the upstream callbacks lock a weak pointer and do nothing once it has
// gone.
template <class A, class B, class R>
class CombineLatestSource : public StreamSource<R> {
public:
    using Combiner = std::function<R(const A&, const B&)>;

    CombineLatestSource(Stream<A> a, Stream<B> b, Combiner combine)
        : _a(std::move(a))
        , _b(std::move(b))
        , _combine(std::move(combine)) {}

    Subscription listen(StreamListener<R> listener) override {
        // Each listener gets its own upstream subscriptions and its own latest pair.
        struct Run {
            StreamListener<R> listener;
            Combiner combine;
            std::optional<A> a;
            std::optional<B> b;
            // Upstreams that have not ended: 2, then 1, then 0, which reports the end. The last
            // value of an ended stream stays in its slot and is still combined with later values
            // of the other.
            int open = 2;
            Subscription subA;
            Subscription subB;

            // For example, a = 1 alone emits nothing, b = 2 then gives combine(1, 2), and a = 3
            // gives combine(3, 2).
            void push() {
                if (a && b && listener.onData) {
                    listener.onData(combine(*a, *b));
                }
            }
            void finishOne() {
                if (--open == 0 && listener.onDone) {
                    listener.onDone();
                }
            }
        };
        auto run = std::make_shared<Run>();
        run->listener = std::move(listener);
        run->combine = _combine;
        std::weak_ptr<Run> weak = run;
        // Shared by both upstreams; it leaves the open count alone, so only onDone brings the end
        // closer.
        auto onError = [weak](std::exception_ptr e) {
            if (auto r = weak.lock(); r && r->listener.onError) {
                r->listener.onError(e);
            }
        };
        run->subA = _a.listen(
            [weak](const A& v) {
                if (auto r = weak.lock()) {
                    r->a = v;
                    r->push();
                }
            },
            onError,
            [weak] {
                if (auto r = weak.lock()) {
                    r->finishOne();
                }
            });
        run->subB = _b.listen(
            [weak](const B& v) {
                if (auto r = weak.lock()) {
                    r->b = v;
                    r->push();
                }
            },
            onError,
            [weak] {
                if (auto r = weak.lock()) {
                    r->finishOne();
                }
            });
        return Subscription([run]() mutable {
            run->subA.cancel();
            run->subB.cancel();
            // Gives up this closure's reference, so the Run can go even if the subscription object
            // itself lives on.
            run.reset();
        });
    }

private:
    Stream<A> _a;
    Stream<B> _b;
    Combiner _combine;
};

} // namespace detail

// Emits combine(a, b) with the latest value of each stream, once both have produced one,
// and again on every later value of either. Ends when both have ended.
template <class A, class B, class F>
auto combineLatest(Stream<A> a, Stream<B> b, F combine) {
    using R = std::invoke_result_t<F, const A&, const B&>;
    return Stream<R>(std::make_shared<detail::CombineLatestSource<A, B, R>>(
        std::move(a), std::move(b), std::function<R(const A&, const B&)>(std::move(combine))));
}

} // namespace kavex
