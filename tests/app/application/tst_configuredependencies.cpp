// SPDX-License-Identifier: MIT
#include "application/env/ProdEnv.h"
#include "application/env/TestEnv.h"
#include "infrastructure/api/QueryApi.h"
#include "infrastructure/storage/AppConfigStorage.h"
#include "infrastructure/storage/GptModelsStorage.h"
#include "infrastructure/storage/UserStorage.h"
#include "main/ConfigureDependencies.h"
#include "support/RunTask.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kavex;

// Checks which environment and storages configureDependencies puts into a registry, depending on
// the name the registry was given. Both tests start from a new registry, run the configuration to
// its end and then look services up. They use the same preferences file in a temporary directory
// that is removed with the test object.
class TestConfigureDependencies : public QObject {
    Q_OBJECT
private:
    QTemporaryDir _dir;

    RegisterModule module() const {
        // The path is captured by value, so the factory does not depend on the test object when it
        // is called.
        return RegisterModule([path = _dir.filePath(QStringLiteral("prefs.ini"))] {
            return PreferenceStore::open(path);
        });
    }

private slots:
    void prodBuildRegistersProdEnvAndTheStoragesOnce() {
        ServiceRegistry registry(QStringLiteral("prod"));
        DeploymentSettings settings = DeploymentSettings::defaults();
        // A distinct test address, so that the baseUrl check below can tell the two apart.
        settings.testBaseUrl = QStringLiteral("https://test.example.org");
        test::runTask(configureDependencies(registry, settings, module()));

        auto env = registry.get<Env>();
        QVERIFY(dynamic_cast<ProdEnv*>(env.get()));
        QCOMPARE(env->baseUrl(), settings.baseUrl);
        // Equal pointers show that a second lookup gives the same instance.
        QCOMPARE(registry.get<Env>(), env);
        QCOMPARE(registry.get<UserStorage>(), registry.get<UserStorage>());
        QVERIFY(registry.get<GptModelsStorage>());
        QVERIFY(!registry.get<AppConfigStorage>()->getConfig());
        QVERIFY(registry.get<PackageInfo>());
        QCOMPARE(registry.get<QueryApi>(), registry.get<QueryApi>());
    }

    void testEnvironmentRegistersTestEnv() {
        ServiceRegistry registry(QStringLiteral("test"));
        DeploymentSettings settings = DeploymentSettings::defaults();
        // A key is set on purpose: the empty result then shows that the test environment withholds
        // it.
        settings.analyticsKey = QString(36, QLatin1Char('k'));
        test::runTask(configureDependencies(registry, settings, module()));
        auto env = registry.get<Env>();
        QVERIFY(dynamic_cast<TestEnv*>(env.get()));
        QVERIFY(env->analyticsKey().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConfigureDependencies)
#include "tst_configuredependencies.moc"
