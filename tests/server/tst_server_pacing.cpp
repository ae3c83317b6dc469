// SPDX-License-Identifier: MIT
// The pacing queue that steps every demo answer from one timer: order, fairness when a
// pass comes late, removal, and the demo answers' use of it. The queue runs on a scripted
// clock, so no test waits for time to pass except the one that checks the timer itself.
#include "providers/DemoProvider.h"
#include "providers/PacingQueue.h"

#include <QSignalSpy>
#include <QTest>

using namespace kavex::server;

namespace {

// A queue on a clock the test moves by hand, and the names of the jobs in step order.
struct ScriptedQueue {
    qint64 nowUs = 1000000;
    QStringList steps;
    PacingQueue queue{[this] { return nowUs; }};

    PacingQueue::Ticket add(const QString& name, int intervalMs, int stepsLeft = 1000) {
        auto left = std::make_shared<int>(stepsLeft);
        return queue.add(intervalMs, [this, name, left] {
            steps.append(name);
            return --*left > 0;
        });
    }
    QStringList passAt(qint64 ms) {
        nowUs = 1000000 + ms * 1000;
        steps.clear();
        queue.runDue();
        return steps;
    }
};

} // namespace

class TestServerPacing : public QObject {
    Q_OBJECT

private slots:
    void jobsDueTogetherRunInTheOrderTheyWereQueued() {
        ScriptedQueue q;
        q.add("a", 35);
        q.add("b", 35);
        q.add("c", 35);
        QCOMPARE(q.passAt(34), QStringList());
        QCOMPARE(q.passAt(35), (QStringList{"a", "b", "c"}));
        QCOMPARE(q.passAt(70), (QStringList{"a", "b", "c"}));
        q.add("d", 10, 1); // due at 80, before the others' 105, then done
        QCOMPARE(q.passAt(80), QStringList{"d"});
        QCOMPARE(q.passAt(105), (QStringList{"a", "b", "c"}));
    }

    void jobsDueWithinTheSlackShareAPassAndKeepTheirPace() {
        ScriptedQueue q;
        q.queue.setSlackMs(5);
        q.add("a", 35); // due at 35, 70, …
        q.nowUs += 3000;
        q.add("b", 35); // due at 38, 73, …
        q.nowUs += 4000;
        q.add("c", 35); // due at 42, 77, …
        QCOMPARE(q.passAt(35), (QStringList{"a", "b"}));
        QCOMPARE(q.passAt(42), QStringList{"c"});
        // Early by the slack once, never drifting: the pace still counts from when each
        // job was due.
        QCOMPARE(q.passAt(70), (QStringList{"a", "b"}));
        QCOMPARE(q.passAt(77), QStringList{"c"});
    }

    void aLatePassStepsEachJobOnceAndKeepsThePace() {
        ScriptedQueue q;
        q.add("fast", 10);
        q.add("slow", 35);
        q.add("eager", 0);
        // 50 ms late for the fast job: one step each, not a burst of catching up.
        QCOMPARE(q.passAt(60), (QStringList{"eager", "fast", "slow"}));
        QCOMPARE(q.queue.size(), 3);
        // The fast job starts its pace again from the late pass, the slow one keeps its own.
        QCOMPARE(q.passAt(69), QStringList{"eager"});
        QCOMPARE(q.passAt(70), (QStringList{"eager", "fast", "slow"}));
    }

    void aJobThatIsDoneLeavesTheQueue() {
        ScriptedQueue q;
        const PacingQueue::Ticket twice = q.add("twice", 5, 2);
        q.add("other", 5);
        QCOMPARE(q.passAt(5), (QStringList{"twice", "other"}));
        QCOMPARE(q.passAt(10), (QStringList{"twice", "other"}));
        QVERIFY(!q.queue.contains(twice));
        QCOMPARE(q.queue.size(), 1);
        QCOMPARE(q.passAt(15), QStringList{"other"});
    }

    void removingAJobTakesItOutOfTheQueue() {
        ScriptedQueue q;
        const PacingQueue::Ticket a = q.add("a", 5);
        const PacingQueue::Ticket b = q.add("b", 5);
        q.add("c", 5);
        q.queue.remove(b);
        QVERIFY(!q.queue.contains(b));
        QCOMPARE(q.queue.size(), 2);
        QCOMPARE(q.passAt(5), (QStringList{"a", "c"}));
        q.queue.remove(a);
        q.queue.remove(a); // twice, and tickets never given, change nothing
        q.queue.remove(12345);
        QCOMPARE(q.queue.size(), 1);
        QCOMPARE(q.passAt(10), QStringList{"c"});
    }

    void aStepMayRemoveItselfOrAJobStillWaiting() {
        ScriptedQueue q;
        PacingQueue::Ticket self = 0;
        PacingQueue::Ticket victim = 0;
        self = q.queue.add(5, [&] {
            q.steps.append("self");
            q.queue.remove(self);
            q.queue.remove(victim);
            return true; // ignored: the job is gone
        });
        victim = q.add("victim", 5);
        QCOMPARE(q.passAt(5), QStringList{"self"});
        QCOMPARE(q.queue.size(), 0);
        QCOMPARE(q.passAt(10), QStringList());
    }

    void theTimerStepsTheJobsFromTheEventLoop() {
        PacingQueue queue;
        int steps = 0;
        queue.add(1, [&] { return ++steps < 3; });
        QTRY_COMPARE_WITH_TIMEOUT(steps, 3, 5000);
        QCOMPARE(queue.size(), 0);
    }

    void aDemoAnswerStreamsFromTheQueueAndLeavesItWhenStopped_data() {
        QTest::addColumn<bool>("destroyInsteadOfAbort");
        QTest::newRow("abort") << false;
        QTest::newRow("destroyed") << true;
    }
    void aDemoAnswerStreamsFromTheQueueAndLeavesItWhenStopped() {
        QFETCH(bool, destroyInsteadOfAbort);
        DemoProvider provider(0);
        std::unique_ptr<Generation> first = provider.start({"kavex-demo", "Вопрос", {}, {}});
        std::unique_ptr<Generation> second = provider.start({"kavex-demo", "Другой", {}, {}});
        QCOMPARE(provider.pacing().size(), 2);
        QSignalSpy fragments(first.get(), &Generation::fragment);
        QSignalSpy finished(first.get(), &Generation::finished);
        QSignalSpy secondFinished(second.get(), &Generation::finished);
        // Both step in each pass, the first before the second: stop the first when the
        // second sends its first fragment.
        qsizetype queuedAfterStop = -1;
        QObject::connect(second.get(), &Generation::fragment, [&] {
            if (queuedAfterStop >= 0) {
                return;
            }
            if (destroyInsteadOfAbort) {
                first.reset();
            } else {
                first->abort();
            }
            queuedAfterStop = provider.pacing().size();
        });
        QTRY_COMPARE_WITH_TIMEOUT(secondFinished.size(), 1, 10000);
        QCOMPARE(queuedAfterStop, 1);
        QCOMPARE(provider.pacing().size(), 0);
        QCOMPARE(fragments.size(), 1);
        QCOMPARE(finished.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServerPacing)
#include "tst_server_pacing.moc"
