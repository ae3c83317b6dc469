// SPDX-License-Identifier: MIT
// The counters behind the throttles: fixed windows that close on time, a table that
// cannot grow without bound, and sign-in waits that double.
#include "guard/MemoryCounterStore.h"
#include "guard/SignInThrottle.h"

#include <QTest>

using namespace kavex::server;

// Checks MemoryCounterStore and the SignInThrottle built on top of it. The store tests pass a
// clock that reads a local variable, so windows close when the test changes the number and nothing
// has to sleep. The throttle tests use a store with its default clock, so waits are compared with
// a second of tolerance. In the throttle, begin and end bracket a try that is underway, failed and
// succeeded record how it went, and retryAfter tells the wait in seconds; failures count for both
// the address and the account.
class TestServerThrottle : public QObject {
    Q_OBJECT

private slots:
    void windowsCountUntilTheyClose() {
        qint64 now = 1000;
        MemoryCounterStore store(100, [&now] { return now; });
        QCOMPARE(store.add("k", 500).value, 1);
        QCOMPARE(store.add("k", 500).value, 2);
        // The window opened at 1000 and lasts 500, so it closes at 1500. The second add does not
        // push that back.
        QCOMPARE(store.peek("k").resetsAtMs, 1500);
        now = 1499;
        QCOMPARE(store.add("k", 500).value, 3);
        // The end is exclusive: 1499 still counts as the third hit, while at 1500 the counter
        // reads 0 and the next add opens a new window at 1.
        now = 1500;
        QCOMPARE(store.peek("k").value, 0);
        QCOMPARE(store.add("k", 500).value, 1);
        store.reset("k");
        QCOMPARE(store.peek("k").value, 0);
    }

    void aFloodOfKeysKeepsTheTableBounded() {
        qint64 now = 0;
        // The clock stands still at 0, so none of the 60000 ms windows closes and room can't come
        // from expiry. Counters that are still live have to be dropped.
        MemoryCounterStore store(10, [&now] { return now; });
        for (int i = 0; i < 1000; ++i) {
            store.add(QString::number(i), 60000);
        }
        int live = 0;
        for (int i = 0; i < 1000; ++i) {
            live += store.peek(QString::number(i)).value > 0 ? 1 : 0;
        }
        QVERIFY(live <= 10);
        // The key added last must be among those kept, or a full table would stop counting
        // newcomers.
        QCOMPARE(store.peek(QStringLiteral("999")).value, 1);
    }

    void eachFailureBeyondTheFreeOnesDoublesTheWait() {
        MemoryCounterStore store;
        // Two failures reach the first wait, which is 10 seconds and doubles up to a cap of 35.
        // Traced below: one failure gives 0, two give 10, three give 20, and four would give 40
        // but are held to 35.
        SignInThrottle throttle(store, 2, 10, 35);
        throttle.failed("1.2.3.4", "a@example.org");
        QCOMPARE(throttle.retryAfter("1.2.3.4", "a@example.org"), 0);
        throttle.failed("1.2.3.4", "a@example.org");
        QVERIFY(qAbs(throttle.retryAfter("1.2.3.4", "a@example.org") - 10) <= 1);
        throttle.failed("1.2.3.4", "a@example.org");
        QVERIFY(qAbs(throttle.retryAfter("1.2.3.4", "a@example.org") - 20) <= 1);
        throttle.failed("1.2.3.4", "a@example.org");
        QVERIFY(qAbs(throttle.retryAfter("1.2.3.4", "a@example.org") - 35) <= 1);
        // Another address trying the same account waits too; the account's own right
        // password clears the account, not the guessing address.
        QVERIFY(throttle.retryAfter("5.6.7.8", "A@example.org") > 0);
        throttle.succeeded("a@example.org");
        QCOMPARE(throttle.retryAfter("5.6.7.8", "a@example.org"), 0);
        // This account has never failed, so the wait it meets comes from the address alone.
        QVERIFY(throttle.retryAfter("1.2.3.4", "b@example.org") > 0);
    }

    void triesUnderwayCountAsFailuresUntilTheyEnd() {
        MemoryCounterStore store;
        SignInThrottle throttle(store, 2, 10, 35);
        QCOMPARE(throttle.begin("1.2.3.4", "a@example.org"), 0);
        QCOMPARE(throttle.begin("1.2.3.4", "b@example.org"), 0);
        // A third try at once, from this address or at an account being tried, waits.
        QVERIFY(throttle.begin("1.2.3.4", "c@example.org") > 0);
        // The account has one try underway from the first address, so a second one still fits. The
        // next line's address is new, yet it waits because the account now has two.
        QCOMPARE(throttle.begin("5.6.7.8", "a@example.org"), 0);
        QVERIFY(throttle.begin("9.9.9.9", "a@example.org") > 0);
        throttle.end("1.2.3.4", "a@example.org");
        throttle.succeeded("a@example.org");
        // Ending one try gave the address a place back. The earlier refused begin for this account
        // took no place, or this one would be refused too.
        QCOMPARE(throttle.begin("1.2.3.4", "c@example.org"), 0);
        for (const char* email : {"b@example.org", "c@example.org"}) {
            // The place is given back before the failure is recorded, so one try is not counted
            // twice. Two failures then stand against the address, which is the first wait of about
            // 10 seconds.
            throttle.end("1.2.3.4", email);
            throttle.failed("1.2.3.4", email);
        }
        throttle.end("5.6.7.8", "a@example.org");
        QVERIFY(throttle.begin("1.2.3.4", "d@example.org") >= 9);
        // A try that ended without a recorded failure leaves nothing behind for its address.
        QCOMPARE(throttle.begin("5.6.7.8", "a@example.org"), 0);
    }
};

QTEST_GUILESS_MAIN(TestServerThrottle)
#include "tst_server_throttle.moc"
