// SPDX-License-Identifier: MIT
// Where the server's settings come from and which ones it refuses.
#include "app/ServerConfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kavex::server;

// Feeds made-up command lines, environments and settings files to the configuration code and
// checks the resulting fields, or that ConfigError is thrown. Most tests go through
// configFromCommandLine(), the whole path from arguments to finished settings; the limits test
// applies JSON text directly to a default configuration and needs no file. The environments given
// to configFromCommandLine() are built by hand with HOME in a shared temporary folder, so settings
// on the machine running the tests do not leak in. The files written there have their own name in
// each test.
class TestServerConfig : public QObject {
    Q_OBJECT

private slots:
    void defaultsWorkOnAFreshMachine() {
        QProcessEnvironment environment;
        environment.insert("HOME", _dir.path());
        // The result is dereferenced unchecked, as it is empty only where no server is to start,
        // such as for --help below.
        const ServerConfig config = *configFromCommandLine({"kavex-server"}, environment);
        QCOMPARE(config.listenAddress, QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(config.port, quint16(8765));
        // With no database named anywhere, the SQLite file goes under HOME, which is why the
        // environment has to set it.
        QCOMPARE(config.database,
                 "sqlite:" + _dir.path() + "/.local/share/kavex-server/kavex.sqlite");
        QCOMPARE(config.models.size(), 1);
        QCOMPARE(config.models.front().provider, QStringLiteral("demo"));
        // Asking for help gives an empty result, not an exception, so a caller can tell it from a
        // bad setting.
        QVERIFY(!configFromCommandLine({"kavex-server", "--help"}, environment));
        QCOMPARE(config.passwordIterations, 600000);
        QCOMPARE(config.listenBacklog, 0);
        QCOMPARE(config.answerSaveIntervalMs, 500);
        QVERIFY(config.allowedOrigins.isEmpty());
        // A picture a little over its limit still reaches the check that refuses it politely.
        QVERIFY(config.socketPayloadLimit() > config.maxImageBytes * 3 / 2);
    }

    void limitsComeFromTheSettingsFile() {
        // Starts from the defaults, so each value checked below must have come from the JSON text.
        ServerConfig config = ServerConfig::fromEnvironment({});
        config.applySettings(R"({"maxConnections": 100, "maxConnectionsPerAddress": 7,
            "requestTimeoutMs": 2500, "listenBacklog": 64, "unknownIdBudget": 9,
            "signInFreeFailures": 3, "maxSocketPayload": 12345,
            "allowedOrigins": ["https://app.example.org"], "trustedProxies": ["10.0.0.0/8"]})",
                             _dir.path());
        QCOMPARE(config.maxConnections, 100);
        QCOMPARE(config.maxConnectionsPerAddress, 7);
        QCOMPARE(config.requestTimeoutMs, 2500);
        QCOMPARE(config.listenBacklog, 64);
        QCOMPARE(config.unknownIdBudget, 9);
        QCOMPARE(config.signInFreeFailures, 3);
        // Asks the method and not a field: a maxSocketPayload in the settings must come through
        // unchanged.
        QCOMPARE(config.socketPayloadLimit(), qsizetype(12345));
        QCOMPARE(config.allowedOrigins, QStringList{"https://app.example.org"});
        QCOMPARE(config.trustedProxies, QStringList{"10.0.0.0/8"});
        // Nothing is compared here. The test fails if validate() throws for these values.
        config.validate();
    }

    void commandLineBeatsEnvironmentBeatsFile() {
        const QString path = _dir.filePath("settings.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each setting is present in a different number of places: listen in all three, database
        // in the file and the environment, demoDelayMs in the file alone. Together they show every
        // step of the order.
        file.write(
            "{\"listen\": \"127.0.0.1:1111\", \"database\": \"sqlite:/file\", \"demoDelayMs\": 7,"
            " \"providers\": {\"up\": {\"type\": \"openai\", \"baseUrl\": "
            "\"http://127.0.0.1:9/v1\"}},"
            " \"models\": [{\"id\": \"m1\", \"title\": \"M\", \"provider\": \"up\", \"take\": 3,"
            " \"image\": true}]}");
        // Closing flushes the text to disk, and the configuration code opens the file by its path
        // next.
        file.close();
        QProcessEnvironment environment;
        environment.insert("HOME", _dir.path());
        environment.insert("KAVEX_SERVER_DATABASE", "sqlite:/env");
        environment.insert("KAVEX_SERVER_LISTEN", "127.0.0.1:2222");
        environment.insert("KAVEX_SERVER_OPENAI_API_KEY", "sk-env");
        // The brackets keep the colons of the IPv6 address apart from the one before the port.
        const ServerConfig config = *configFromCommandLine(
            {"kavex-server", "--config", path, "--listen", "[::1]:3333"}, environment);
        // 3333 from the command line wins over 2222 from the environment and 1111 from the file.
        QCOMPARE(config.port, quint16(3333));
        QCOMPARE(config.listenAddress, QHostAddress(QHostAddress::LocalHostIPv6));
        // No option names a database, so the environment's value wins over the file's.
        QCOMPARE(config.database, QStringLiteral("sqlite:/env"));
        QCOMPARE(config.demoDelayMs, 7);
        // The file's list replaces the default demo model; added to it, the count would be 2.
        QCOMPARE(config.models.size(), 1);
        // The file gives no separate upstream name, so the model's own id is used.
        QCOMPARE(config.models.front().upstreamModel, QStringLiteral("m1"));
        QVERIFY(config.models.front().image);
        // The file defines only the provider "up". The key from the environment creates or fills
        // an "openai" entry beside it.
        QCOMPARE(config.providers.value("openai").apiKey, QStringLiteral("sk-env"));
    }

    void instancesAreNamedAndSizedBySettings() {
        const QString path = _dir.filePath("instance.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"instanceName": "file-name", "databasePoolSize": 2, "shutdownGraceMs": 5,
                       "socketThreads": 3})");
        file.close();
        QProcessEnvironment environment;
        environment.insert("HOME", _dir.path());
        // The file is found through the environment here, where the test above uses --config.
        environment.insert("KAVEX_SERVER_CONFIG", path);
        ServerConfig config = *configFromCommandLine({"kavex-server"}, environment);
        // The environment names only the file so far, so these four values come from it.
        QCOMPARE(config.instanceName, QStringLiteral("file-name"));
        QCOMPARE(config.databasePoolSize, 2);
        QCOMPARE(config.shutdownGraceMs, 5);
        QCOMPARE(config.effectiveSocketThreads(), 3);
        environment.insert("KAVEX_SERVER_INSTANCE", "web-2");
        // Zero is a value of its own and not "unset": it overrides the file's 3 and leaves the
        // number to the machine's cores.
        environment.insert("KAVEX_SERVER_SOCKET_THREADS", "0");
        environment.insert("KAVEX_SERVER_DB_POOL_SIZE", "8");
        environment.insert("KAVEX_SERVER_SHUTDOWN_GRACE_MS", "45000");
        // Reads everything again with the same file in place, so the changed values show the
        // environment winning.
        config = *configFromCommandLine({"kavex-server"}, environment);
        QCOMPARE(config.instanceName, QStringLiteral("web-2"));
        QCOMPARE(config.databasePoolSize, 8);
        QCOMPARE(config.shutdownGraceMs, 45000);
        // One thread per core, within the bound.
        QVERIFY(config.effectiveSocketThreads() >= 1);
        QVERIFY(config.effectiveSocketThreads() <= ServerConfig::kMaxDefaultSocketThreads);
        // A zero from the environment is refused just like the one from a file in the table below.
        environment.insert("KAVEX_SERVER_DB_POOL_SIZE", "0");
        QVERIFY_THROWS_EXCEPTION(ConfigError, configFromCommandLine({"kavex-server"}, environment));
    }

    // Each row gives either arguments or settings text, and an empty settings string means that no
    // file is written. A row should have one thing wrong only, because the test cannot tell which
    // fault raised the ConfigError.
    void unusableSettingsStopStartUpWithAReason_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("settings");
        QTest::newRow("listen without port") << QStringList{"--listen", "127.0.0.1"} << QString();
        // The port is present, so it is the host name that is refused: listen takes a numeric
        // address.
        QTest::newRow("listen on a name") << QStringList{"--listen", "example.org:80"} << QString();
        QTest::newRow("unknown option") << QStringList{"--verbose", "1"} << QString();
        QTest::newRow("option without value") << QStringList{"--database"} << QString();
        QTest::newRow("settings not json") << QStringList{} << "{nope";
        // The model itself is complete, but no provider "x" is declared.
        QTest::newRow("model of unknown provider")
            << QStringList{}
            << "{\"models\": [{\"id\": \"m\", \"title\": \"t\", \"provider\": \"x\"}]}";
        // The provider exists and the model refers to it properly; only the baseUrl is left out.
        QTest::newRow("openai without address")
            << QStringList{}
            << "{\"providers\": {\"o\": {\"type\": \"openai\"}}, \"models\": [{\"id\": \"m\","
               " \"title\": \"t\", \"provider\": \"o\"}]}";
        // A list given as empty is refused, while leaving the list out gives the demo model.
        QTest::newRow("no models") << QStringList{} << "{\"models\": []}";
        QTest::newRow("connection cap of zero") << QStringList{} << "{\"maxConnections\": 0}";
        // Text is not converted to a number, not even in part.
        QTest::newRow("time-out as text") << QStringList{} << "{\"requestTimeoutMs\": \"5s\"}";
        // A fraction is refused and not rounded to a whole number.
        QTest::newRow("fractional budget") << QStringList{} << "{\"unknownIdBudget\": 2.5}";
        QTest::newRow("trusted proxy not an address")
            << QStringList{} << "{\"trustedProxies\": [\"balancer.local\"]}";
        QTest::newRow("origins not a list")
            << QStringList{} << "{\"allowedOrigins\": \"https://a.example\"}";
        QTest::newRow("no database connections") << QStringList{} << "{\"databasePoolSize\": 0}";
        QTest::newRow("negative grace") << QStringList{} << "{\"shutdownGraceMs\": -1}";
        // Zero is allowed for this setting, so the limit lies just below it.
        QTest::newRow("negative socket threads") << QStringList{} << "{\"socketThreads\": -2}";
        // After C++ and JSON escaping the name reads a"b.
        QTest::newRow("instance name with a quote")
            << QStringList{} << "{\"instanceName\": \"a\\\"b\"}";
        QTest::newRow("model without title")
            << QStringList{} << "{\"models\": [{\"id\": \"m\", \"provider\": \"demo\"}]}";
    }
    void unusableSettingsStopStartUpWithAReason() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, settings);
        QProcessEnvironment environment;
        environment.insert("HOME", _dir.path());
        if (!settings.isEmpty()) {
            const QString path = _dir.filePath("bad.json");
            QFile file(path);
            // The rows share one file name. Truncating keeps the tail of a longer earlier text
            // from remaining behind a shorter one.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(settings.toUtf8());
            file.close();
            environment.insert("KAVEX_SERVER_CONFIG", path);
        }
        // The program's name comes first, as in a real argument list, so the row's arguments start
        // at index 1.
        QVERIFY_THROWS_EXCEPTION(
            ConfigError,
            configFromCommandLine(QStringList{"kavex-server"} + arguments, environment));
    }

private:
    // Shared by all the tests and removed together with the test object.
    QTemporaryDir _dir;
};

QTEST_GUILESS_MAIN(TestServerConfig)
#include "tst_server_config.moc"
