// SPDX-License-Identifier: MIT
#include "KavexApplication.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

using namespace kavex;

// The application object is the host's own, so the test makes it itself.
class TstWindowTitle : public QObject {
    Q_OBJECT

private slots:
    void theWindowIsTitledExactlyAsTheAppNamesIt_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("main window") << u"Кавекс!"_qs;
        QTest::newRow("a dialog window") << u"Переименовать чат"_qs;
    }
    void theWindowIsTitledExactlyAsTheAppNamesIt() {
        QFETCH(QString, title);
        QWidget window;
        window.setWindowTitle(title);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowHandle()->title(), title);
        // Desktop platforms append the application's display name, when one is set, to
        // every window title ("Кавекс! — Кавекс"): none may be set.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KavexApplication app(argc, argv);
    TstWindowTitle test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowtitle.moc"
