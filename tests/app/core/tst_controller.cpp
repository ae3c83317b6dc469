// SPDX-License-Identifier: MIT
#include "core/Controller.h"
#include "core/Errors.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>

#include <chrono>

using namespace kavex;

namespace {

// The defaulted comparison covers count and labels by content. The controller's decision whether a
// new state is a change rests on it, so a field added here takes part automatically.
struct CounterState {
    int count = 0;
    QStringList labels;
    bool operator==(const CounterState&) const = default;
};

class CounterController : public Controller<CounterState> {
public:
    CounterController()
        : Controller(CounterState{}) {}
    // Replaces the whole state: leaving out labels clears them, so set(2) after set(1, {"a"}) ends
    // with an empty list.
    void set(int count, QStringList labels = {}) { setState({count, std::move(labels)}); }
};

// Records how its one wait for background work ended.
class WaitingController : public Controller<int> {
public:
    WaitingController()
        : Controller(0) {}
    QString outcome;

    // The task starts running when called, so outcome is already "pending" when control returns to
    // the caller at the first suspension. Taking work by value keeps it in the coroutine's own
    // frame.
    QCoro::Task<> wait(QCoro::Task<int> work) {
        outcome = QStringLiteral("pending");
        try {
            // An empty optional means the controller closed first. A failure of the work is
            // rethrown here while the controller is open and ends in the catch below.
            const std::optional<int> value = co_await untilClosed(std::move(work));
            outcome = value ? QStringLiteral("value %1").arg(*value) : QStringLiteral("nothing");
        } catch (const StateError&) {
            outcome = QStringLiteral("failed");
        }
    }
};

// Sleeping first makes both the value and the failure arrive after the caller has had a chance to
// close the controller.
QCoro::Task<int> lateNumber(bool fails) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (fails) {
        throw StateError(QStringLiteral("no number"));
    }
    co_return 7;
}

} // namespace

// Covers the two services of the controller base: publishing states through a signal and a stream,
// and tying a wait for background work to the controller's lifetime. The signal is emitted during
// the call, whereas stream listeners are served later by the event loop, so the tests process
// events before looking at stream results.
class TestController : public QObject {
    Q_OBJECT
private slots:
    void publishesOnlyStatesThatDifferByContent() {
        CounterController controller;
        QSignalSpy changed(&controller, &ControllerBase::stateChanged);
        QList<int> seen;
        auto sub = controller.stream().listen([&](const CounterState& s) { seen.append(s.count); });

        controller.set(0); // equal to the initial state
        controller.set(1, {QStringLiteral("a")});
        controller.set(1, {QStringLiteral("a")}); // a different list with equal elements
        controller.set(2);
        // Four calls give two changes: 0 equals the initial state, 1 with "a" is new, its
        // repetition is equal, and 2 is new.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(controller.state().count, 2);
        QVERIFY(seen.isEmpty()); // the stream delivers after the call returned
        QCoreApplication::processEvents();
        QCOMPARE(seen, (QList<int>{1, 2}));
    }

    void settingStateAfterCloseIsAnError() {
        CounterController controller;
        bool done = false;
        // The value and error handlers are left empty; this test needs just the one that runs when
        // the stream ends.
        auto sub = controller.stream().listen({}, {}, [&] { done = true; });
        controller.close();
        // Closing again is allowed and has no further effect, unlike setting a state, which
        // throws.
        controller.close();
        QVERIFY(controller.isClosed());
        QVERIFY_THROWS_EXCEPTION(StateError, controller.set(3));
        QCoreApplication::processEvents();
        QVERIFY(done);
    }

    void aWaitForBackgroundWorkEndsWithNothingOnceTheControllerCloses_data() {
        QTest::addColumn<QString>("close"); // before, during or never
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("outcome");
        // "never" matches neither branch in the test body, so the controller stays open and the
        // work's own result comes through.
        QTest::newRow("open: the value") << u"never"_qs << false << u"value 7"_qs;
        QTest::newRow("open: the failure") << u"never"_qs << true << u"failed"_qs;
        QTest::newRow("closed while waiting") << u"during"_qs << false << u"nothing"_qs;
        // Once closed, the wait ends with nothing even if the work fails later; the StateError
        // must not turn the outcome into "failed".
        QTest::newRow("closed while waiting for a failure")
            << u"during"_qs << true << u"nothing"_qs;
        QTest::newRow("closed before") << u"before"_qs << false << u"nothing"_qs;
    }
    void aWaitForBackgroundWorkEndsWithNothingOnceTheControllerCloses() {
        QFETCH(QString, close);
        QFETCH(bool, fails);
        QFETCH(QString, outcome);
        WaitingController controller;
        if (close == u"before"_qs) {
            controller.close();
        }
        (void)controller.wait(lateNumber(fails));
        if (close == u"during"_qs) {
            // Confirms that the wait was really suspended, so the close below interrupts it and
            // does not merely precede it.
            QCOMPARE(controller.outcome, u"pending"_qs);
            controller.close();
            QCOMPARE(controller.outcome, u"nothing"_qs); // at once, not when the work ends
        }
        // 50 ms is longer than the 20 ms sleep in lateNumber(), so the work has finished before
        // the last check.
        QTest::qWait(50); // the work ends meanwhile; a closed wait hears nothing of it
        QCOMPARE(controller.outcome, outcome);
    }
};

QTEST_GUILESS_MAIN(TestController)
#include "tst_controller.moc"
