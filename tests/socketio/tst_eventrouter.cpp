// SPDX-License-Identifier: MIT
#include "socketio/EventRouter.h"

#include <QTest>

using namespace sio;

// Checks how an EventRouter passes an event to the handlers registered for its name. A test
// registers lambdas that record their calls, dispatches a tick packet, and compares the record; no
// loop is run, so the handlers must have been called by the time dispatchEvent returns. The cases
// of interest are handlers that change the router while it is calling them.
class TestEventRouter : public QObject {
    Q_OBJECT

private slots:
    void everyHandlerGetsTheArguments();
    void aDispatchRunsTheHandlersThereWereWhenItBegan();
};

namespace {

Packet tick(const Args& args) {
    return Packet::event(QStringLiteral("/"), QStringLiteral("tick"), args);
}

// Stands in for the sender of acknowledgements, as the tick packets ask for none.
const EventRouter::SendAck kNoAck = [](qint64, const Args&) {};

} // namespace

void TestEventRouter::everyHandlerGetsTheArguments() {
    EventRouter router;
    QList<Args> seen;
    for (int i = 0; i < 2; ++i) {
        router.on(QStringLiteral("tick"), [&](const Args& args, const Ack&) { seen.append(args); });
    }
    const Args args{Value(Object{{QStringLiteral("n"), 1}}), QStringLiteral("text")};
    Packet packet = tick(args);
    router.dispatchEvent(packet, kNoAck, this);
    // The second handler must get the arguments whole, whatever the first was given.
    QCOMPARE(seen, (QList<Args>{args, args}));
}

void TestEventRouter::aDispatchRunsTheHandlersThereWereWhenItBegan() {
    EventRouter router;
    QStringList ran;
    router.on(QStringLiteral("tick"), [&](const Args&, const Ack&) {
        ran.append(QStringLiteral("first"));
        // The record is cleared between the dispatches, so this holds in the second one too and
        // registers another handler. That one must stay silent as well, which is why "added"
        // appears only once below.
        if (ran.size() == 1) {
            router.on(QStringLiteral("tick"),
                      [&](const Args&, const Ack&) { ran.append(QStringLiteral("added")); });
        }
    });
    router.on(QStringLiteral("tick"),
              [&](const Args&, const Ack&) { ran.append(QStringLiteral("second")); });
    Packet packet = tick({});
    router.dispatchEvent(packet, kNoAck, this);
    QCOMPARE(ran, (QStringList{"first", "second"}));

    ran.clear();
    packet = tick({});
    router.dispatchEvent(packet, kNoAck, this);
    QCOMPARE(ran, (QStringList{"first", "second", "added"}));

    // Cleared by a handler, the router still finishes the dispatch it is in.
    EventRouter clearing;
    int calls = 0;
    clearing.on(QStringLiteral("tick"), [&](const Args&, const Ack&) {
        ++calls;
        clearing.clear();
    });
    clearing.on(QStringLiteral("tick"), [&](const Args&, const Ack&) { ++calls; });
    packet = tick({});
    clearing.dispatchEvent(packet, kNoAck, this);
    packet = tick({});
    clearing.dispatchEvent(packet, kNoAck, this);
    // The first dispatch calls both handlers although the first of them clears the router, and the
    // second dispatch finds none: 2 + 0.
    QCOMPARE(calls, 2);
}

QTEST_GUILESS_MAIN(TestEventRouter)
#include "tst_eventrouter.moc"
