// SPDX-License-Identifier: MIT
#include "core/ServiceRegistry.h"

#include <QCoro/QCoroTimer>
#include <QTest>
#include <QTimer>

using namespace kavex;

namespace {

struct Animal {
    virtual ~Animal() = default;
    [[nodiscard]] virtual QString name() const = 0;
};
struct Cat : Animal {
    [[nodiscard]] QString name() const override { return QStringLiteral("cat"); }
};
struct Dog : Animal {
    [[nodiscard]] QString name() const override { return QStringLiteral("dog"); }
};
// The id tells which build an instance came from.
struct Counter {
    int id;
};

// Completes only after an event loop has run for about 5 ms, which makes the registration truly
// asynchronous. The timer is a local of the coroutine and so stays alive across the suspension.
QCoro::Task<std::shared_ptr<Counter>> slowCounter() {
    QTimer timer;
    timer.start(5);
    co_await timer;
    co_return std::make_shared<Counter>(Counter{42});
}

} // namespace

// Services are looked up by type in a registry that is created for one named environment. The
// tests tell the kinds of registration apart by counting builds and comparing the returned
// pointers.
class TestServiceRegistry : public QObject {
    Q_OBJECT
private slots:
    void registrationsForOtherEnvironmentsAreNeverBuilt() {
        ServiceRegistry registry(QStringLiteral("prod"));
        int dogsBuilt = 0;
        // Registered under the interface, so a lookup of Animal can yield a Dog or a Cat depending
        // on the environment. This one lists dev and test, not prod, and its factory must not run
        // at all.
        registry.registerSingleton<Animal>(
            [&] {
                ++dogsBuilt;
                return std::make_shared<Dog>();
            },
            {QStringLiteral("dev"), QStringLiteral("test")});
        registry.registerSingleton<Animal>([] { return std::make_shared<Cat>(); },
                                           {QStringLiteral("prod")});
        QCOMPARE(dogsBuilt, 0);
        QCOMPARE(registry.get<Animal>()->name(), QStringLiteral("cat"));
    }

    void instanceIsSharedAndFactoryBuildsAnewEachLookup() {
        ServiceRegistry registry(QStringLiteral("prod"));
        int built = 0;
        registry.registerSingleton<Cat>([&] {
            ++built;
            return std::make_shared<Cat>();
        });
        QCOMPARE(built, 1); // built at registration
        // The closure keeps its own n between calls, so each lookup that builds a new Counter
        // shows a higher id.
        registry.registerFactory<Counter>(
            [n = 0]() mutable { return std::make_shared<Counter>(Counter{++n}); });
        // Comparing the shared pointers checks for the same object, not for equal content.
        QCOMPARE(registry.get<Cat>(), registry.get<Cat>());
        QCOMPARE(registry.get<Counter>()->id, 1);
        QCOMPARE(registry.get<Counter>()->id, 2);
    }

    void resolvedRegistrationIsAwaitedOnce() {
        ServiceRegistry registry(QStringLiteral("prod"));
        // waitFor() runs the event loop until slowCounter has finished. After that the instance is
        // stored, and get() is an ordinary lookup that needs no waiting.
        QCoro::waitFor(registry.registerResolved<Counter>(slowCounter));
        QCOMPARE(registry.get<Counter>()->id, 42);
        QCOMPARE(registry.get<Counter>(), registry.get<Counter>());
    }

    void unknownOrDuplicateRegistrationNamesTheType() {
        ServiceRegistry registry(QStringLiteral("prod"));
        // Written out as try and catch because the text of the error is checked, not just its
        // type.
        try {
            (void)registry.get<Cat>();
            QFAIL("lookup of an unregistered type must throw");
        } catch (const StateError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("Cat")), qPrintable(error.message()));
        }
        registry.registerInstance(std::make_shared<Cat>());
        // A second instance of a registered type is refused, and the type stays registered
        // afterwards.
        QVERIFY_THROWS_EXCEPTION(StateError, registry.registerInstance(std::make_shared<Cat>()));
        QVERIFY(registry.isRegistered<Cat>());
    }
};

QTEST_GUILESS_MAIN(TestServiceRegistry)
#include "tst_serviceregistry.moc"
