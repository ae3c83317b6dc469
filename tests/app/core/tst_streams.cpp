// SPDX-License-Identifier: MIT
#include "core/CombineLatest.h"
#include "core/Errors.h"
#include "core/ReplaySubject.h"
#include "core/StreamController.h"
#include "core/TransformStream.h"

#include <QTest>

using namespace kavex;

namespace {

// Collects what a stream delivers; stays subscribed while alive.
template <class T>
struct Recorder {
    QList<T> values;
    int errors = 0;
    bool done = false;
    // Declared last because listen() stores handlers that write to the members above: these exist
    // before the subscription starts and outlive it on destruction.
    Subscription subscription;

    // The handlers capture this, so a Recorder has to stay where it was built; a copied or moved
    // one would leave them writing to the old object.
    explicit Recorder(const Stream<T>& stream)
        : subscription(stream.listen([this](const T& v) { values.append(v); },
                                     [this](std::exception_ptr) { ++errors; },
                                     [this] { done = true; })) {}
};

// The second pass picks up deliveries that were queued while the first was running, as can happen
// when one stream feeds another.
void drainEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

// Stream sources here queue their events and hand them over from the event loop, so the tests
// publish, drain and then compare. The subjects differ in what a late listener gets,
// StreamController serves a single listener, and the combining and transforming functions build
// new streams on top of these.
class TestStreams : public QObject {
    Q_OBJECT
private slots:
    void replaySubjectHandsLatestValueToNewListenerFirst() {
        ReplaySubject<int> subject(1);
        // Replaces the initial 1, so the late listener starts with 2 and never sees the older
        // value.
        subject.add(2);
        Recorder<int> late(subject.stream());
        subject.add(3);
        QVERIFY(late.values.isEmpty()); // nothing arrives during the publishing call
        drainEvents();
        QCOMPARE(late.values, (QList<int>{2, 3}));
    }

    void replaySubjectWithoutInitialValueIsSilentUntilFirstAdd() {
        ReplaySubject<int> subject;
        Recorder<int> listener(subject.stream());
        drainEvents();
        QVERIFY(listener.values.isEmpty());
        subject.add(7);
        drainEvents();
        QCOMPARE(listener.values, QList<int>{7});
    }

    void emptyInitialValueCountsAsAValue() {
        // Passing an empty optional is different from passing nothing: the subject then holds a
        // value, which happens to be empty, and replays it.
        ReplaySubject<std::optional<QString>> subject{std::optional<QString>()};
        Recorder<std::optional<QString>> listener(subject.stream());
        drainEvents();
        QCOMPARE(listener.values.size(), 1);
        QVERIFY(!listener.values.first().has_value());
    }

    void destroyedSubscriptionStopsPendingDelivery() {
        ReplaySubject<int> subject;
        // The Recorder outlives its cancelled subscription, so its values can still be inspected
        // after draining.
        auto listener = std::make_unique<Recorder<int>>(subject.stream());
        subject.add(1);
        QCOMPARE(subject.listenerCount(), 1);
        listener->subscription.cancel();
        // The listener count falls at once, before any event is processed, and the value that was
        // already queued is discarded.
        QCOMPARE(subject.listenerCount(), 0);
        drainEvents();
        QVERIFY(listener->values.isEmpty());
    }

    void broadcastSubjectDeliversOnlyLaterValues() {
        BroadcastSubject<int> subject;
        // Nobody is listening yet, so this value is lost; a ReplaySubject would have kept it.
        subject.add(1);
        Recorder<int> listener(subject.stream());
        subject.add(2);
        drainEvents();
        QCOMPARE(listener.values, QList<int>{2});
    }

    void closedSubjectEndsListeners() {
        ReplaySubject<int> subject(0);
        Recorder<int> listener(subject.stream());
        // The replayed 0 was queued before the close and still arrives ahead of the end. The add
        // after the close is ignored without an error.
        subject.close();
        subject.add(5);
        drainEvents();
        QVERIFY(listener.done);
        QCOMPARE(listener.values, QList<int>{0});
    }

    void controllerBuffersUntilListenedThenDeliversInOrder() {
        StreamController<QString> controller;
        controller.add(QStringLiteral("a"));
        // An error keeps its place in the buffer and does not end the stream: "b" is still
        // delivered after it.
        controller.addError(std::make_exception_ptr(FormatError(QStringLiteral("x"))));
        controller.add(QStringLiteral("b"));
        controller.close();
        controller.add(QStringLiteral("ignored"));
        Recorder<QString> listener(controller.stream());
        // Starting to listen does not flush the buffer inside the call; the events come with the
        // next drain.
        QVERIFY(listener.values.isEmpty());
        drainEvents();
        QCOMPARE(listener.values, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(listener.errors, 1);
        QVERIFY(listener.done);
    }

    void singleListenerStreamRefusesASecondListener() {
        StreamController<int> controller;
        Recorder<int> first(controller.stream());
        // The first Recorder is a named variable and so still listening, which is what makes the
        // second one fail.
        QVERIFY_THROWS_EXCEPTION(StateError, Recorder<int>(controller.stream()));
    }

    void cancellingTheListenerRunsOnCancelAndDropsLaterEvents() {
        StreamController<int> controller;
        int cancelled = 0;
        controller.setOnCancel([&] { ++cancelled; });
        Recorder<int> listener(controller.stream());
        controller.add(1);
        // The 1 is still pending at this point, so cancelling drops it together with the 2 added
        // afterwards.
        listener.subscription.cancel();
        controller.add(2);
        drainEvents();
        QCOMPARE(cancelled, 1);
        QVERIFY(listener.values.isEmpty());
        QVERIFY(!controller.hasListener());
    }

    void combineLatestWaitsForBothThenFollowsEither() {
        // This source has no initial value while numbers starts with 1, so the combination has one
        // half and must wait.
        ReplaySubject<std::optional<QString>> ids;
        ReplaySubject<int> numbers(1);
        auto combined = combineLatest(
            ids.stream(), numbers.stream(), [](const std::optional<QString>& id, int n) {
                return id.value_or(QStringLiteral("-")) + QString::number(n);
            });
        Recorder<QString> listener(combined);
        drainEvents();
        QVERIFY(listener.values.isEmpty()); // silent until the first stream speaks
        ids.add(QStringLiteral("u"));
        drainEvents();
        // Both changes happen before the next drain and still give two results: "u2" from the old
        // id with the new number, then "-2" from the empty id. Intermediate combinations are not
        // merged away.
        numbers.add(2);
        ids.add(std::nullopt);
        drainEvents();
        QCOMPARE(listener.values,
                 (QStringList{QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("-2")}));
    }

    void transformedStreamMapsAndFiltersInOrder() {
        ReplaySubject<int> subject(1);
        Recorder<QString> mapped(
            mapStream<QString>(subject.stream(), [](int v) { return QString::number(v * 10); }));
        // The function may push any number of results per input. For 1 and 3 it pushes none, so
        // only 2 gets through, while the end of the source is passed on regardless.
        Recorder<int> evens(transformStream<int, int>(
            subject.stream(), [](int v, const std::function<void(const int&)>& push) {
                if (v % 2 == 0) {
                    push(v);
                }
            }));
        subject.add(2);
        subject.add(3);
        // Values queued before the close are delivered first, so both recorders still get the 3.
        subject.close();
        drainEvents();
        QCOMPARE(mapped.values,
                 (QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}));
        QCOMPARE(evens.values, QList<int>{2});
        QVERIFY(evens.done);
    }

    void combineLatestEndsWhenBothEndAndCancelsUpstream() {
        ReplaySubject<int> a(1);
        ReplaySubject<int> b(2);
        {
            Recorder<int> listener(combineLatest(a.stream(), b.stream(), std::plus<int>()));
            QCOMPARE(a.listenerCount(), 1);
            // With a finished, b could still bring new sums using a's last value, so the
            // combination must stay open until b ends too. The only result is 1 + 2 = 3.
            a.close();
            drainEvents();
            QVERIFY(!listener.done);
            b.close();
            drainEvents();
            QVERIFY(listener.done);
            QCOMPARE(listener.values, QList<int>{3});
        }
        ReplaySubject<int> c;
        {
            // The same source on both sides counts as two listeners; leaving the scope destroys
            // the Recorder, and both must be gone at once, without draining.
            Recorder<int> listener(combineLatest(c.stream(), c.stream(), std::plus<int>()));
            QCOMPARE(c.listenerCount(), 2);
        }
        QCOMPARE(c.listenerCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStreams)
#include "tst_streams.moc"
