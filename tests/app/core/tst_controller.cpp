// SPDX-License-Identifier: MIT
#include "core/Controller.h"
#include "core/Errors.h"

#include <QSignalSpy>
#include <QTest>

using namespace kavex;

namespace {

struct CounterState {
    int count = 0;
    QStringList labels;
    bool operator==(const CounterState&) const = default;
};

class CounterController : public Controller<CounterState> {
public:
    CounterController()
        : Controller(CounterState{}) {}
    void set(int count, QStringList labels = {}) { setState({count, std::move(labels)}); }
};

} // namespace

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
        QCOMPARE(changed.count(), 2);
        QCOMPARE(controller.state().count, 2);
        QVERIFY(seen.isEmpty()); // the stream delivers after the call returned
        QCoreApplication::processEvents();
        QCOMPARE(seen, (QList<int>{1, 2}));
    }

    void settingStateAfterCloseIsAnError() {
        CounterController controller;
        bool done = false;
        auto sub = controller.stream().listen({}, {}, [&] { done = true; });
        controller.close();
        controller.close();
        QVERIFY(controller.isClosed());
        QVERIFY_THROWS_EXCEPTION(StateError, controller.set(3));
        QCoreApplication::processEvents();
        QVERIFY(done);
    }
};

QTEST_GUILESS_MAIN(TestController)
#include "tst_controller.moc"
