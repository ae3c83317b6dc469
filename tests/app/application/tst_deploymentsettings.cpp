// SPDX-License-Identifier: MIT
#include "application/env/DeploymentSettings.h"
#include "application/env/XorText.h"
#include "core/Errors.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kavex;

// Plain literals below: moc reads "//" inside raw strings as a comment.
namespace {

// Tests how deployment settings are put together from defaults, a JSON file and environment
// variables, and which values are refused. This helper builds a separate environment from
// NAME=value strings, so variables of the machine running the tests do not leak in; writeFile
// supplies the JSON files in a temporary directory. Functions ending in _data fill the rows for
// the test of the same name. Refusals are expected as ConfigurationError, and the table of
// unusable settings also checks that the message points at the problem.
QProcessEnvironment environment(const QStringList& pairs = {}) {
    QProcessEnvironment env;
    for (const QString& pair : pairs) {
        // Only the first equals sign separates: "A=b=c" gives A the value "b=c". "A=" still
        // inserts A, with an empty value.
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    }
    return env;
}

// "kavexlocal" as two lists whose XOR gives its character codes.
const char* kXorAppId =
    "{\"a\":[1,2,3,4,5,6,7,8,9,10],\"b\":[106,99,117,97,125,106,104,107,104,102]}";

} // namespace

class TestDeploymentSettings : public QObject {
    Q_OBJECT
private:
    QTemporaryDir _dir;

    QString writeFile(const char* name, const QByteArray& content) {
        const QString path = _dir.filePath(QLatin1String(name));
        QFile out(path);
        // QVERIFY cannot be used in a function that returns a value, so a failure here stops the
        // whole run.
        if (!out.open(QIODevice::WriteOnly)) {
            qFatal("cannot write %s", qPrintable(path));
        }
        out.write(content);
        // The file is closed on leaving the function, so its content is on disk before the caller
        // loads it. Writing to the same name again replaces the old content.
        return path;
    }

private slots:
    void defaultsPointAtTheLocalServer() {
        // With neither a file nor variables, what comes back are the built-in defaults.
        const DeploymentSettings s = DeploymentSettings::load(QString(), environment());
        QCOMPARE(s.baseUrl, QStringLiteral("http://127.0.0.1:8765"));
        QCOMPARE(s.websiteOrigin, s.baseUrl);
        QCOMPARE(s.appId.size(), 10);
        QVERIFY(s.analyticsKey.isEmpty());
        QVERIFY(s.crashReportDsn.isEmpty());
    }

    void fileGivesValuesAsTextOrXorListsAndEnvironmentWins() {
        const QString path = writeFile(
            "plain.json", QByteArray("{\"baseUrl\":\"https://api.example.org/\",\"appId\":") +
                              kXorAppId +
                              ",\"analyticsKey\":\"0123456789abcdef0123456789abcdef0123\"}");
        DeploymentSettings s = DeploymentSettings::load(path, environment());
        QCOMPARE(s.baseUrl, QStringLiteral("https://api.example.org")); // trailing slash dropped
        QCOMPARE(s.appId, QStringLiteral("kavexlocal"));
        QCOMPARE(s.analyticsKey.size(), 36);

        // The file is the same as before, so the differences come from the environment alone. An
        // empty variable counts as set and clears the file's key. KAVEX_SETTINGS has no effect
        // when a path is passed; otherwise this load would look for a file named ignored-here.
        s = DeploymentSettings::load(
            path, environment({QStringLiteral("KAVEX_BASE_URL=https://other.example.org"),
                               QStringLiteral("KAVEX_SETTINGS=ignored-here"),
                               QStringLiteral("KAVEX_ANALYTICS_KEY=")}));
        QCOMPARE(s.baseUrl, QStringLiteral("https://other.example.org"));
        QVERIFY(s.analyticsKey.isEmpty());

        // Without a path argument, KAVEX_SETTINGS names the file to read.
        s = DeploymentSettings::load(environment({QStringLiteral("KAVEX_SETTINGS=") + path}));
        QCOMPARE(s.appId, QStringLiteral("kavexlocal"));
    }

    void theAnswerIdleLimitComesFromTheFileOrTheEnvironment() {
        // Three levels of precedence with distinct numbers: 120 by default, 45 from the file, and
        // 7 from the environment although the file still says 45.
        QCOMPARE(DeploymentSettings::load(QString(), environment()).answerIdleSeconds, 120);
        const QString path = writeFile("idle.json", "{\"answerIdleSeconds\":45}");
        QCOMPARE(DeploymentSettings::load(path, environment()).answerIdleSeconds, 45);
        QCOMPARE(DeploymentSettings::load(
                     path, environment({QStringLiteral("KAVEX_ANSWER_IDLE_SECONDS=7")}))
                     .answerIdleSeconds,
                 7);
    }

    void xorListsDecodeToCharacterCodes() {
        // XOR with the second list undoes the first: (0x41 ^ 7) ^ 7 is 0x41, the letter A. The
        // second character shows that codes above 255 work too.
        QCOMPARE(XorText::decode({0x41 ^ 7, 0x416 ^ 9}, {7, 9}, QStringLiteral("k")),
                 QStringLiteral("AЖ"));
        QVERIFY_THROWS_EXCEPTION(ConfigurationError,
                                 XorText::decode({1, 2}, {3}, QStringLiteral("k")));
        // 5 ^ 5 is 0, and a zero character code is refused.
        QVERIFY_THROWS_EXCEPTION(ConfigurationError,
                                 XorText::decode({5}, {5}, QStringLiteral("k")));
    }

    // A row holds the file's content, the environment pairs and a piece of text the error message
    // must contain.
    void unusableSettingsNameTheProblem_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("not json") << QByteArray("baseUrl = x") << QStringList()
                                  << "not a JSON object";
        QTest::newRow("array") << QByteArray("[]") << QStringList() << "not a JSON object";
        QTest::newRow("number for url")
            << QByteArray("{\"baseUrl\":5}") << QStringList() << "\"baseUrl\"";
        // The two-list form that appId accepts is refused for an address.
        QTest::newRow("lists for url") << QByteArray("{\"websiteOrigin\":{\"a\":[1],\"b\":[2]}}")
                                       << QStringList() << "\"websiteOrigin\"";
        QTest::newRow("plain http abroad") << QByteArray("{\"baseUrl\":\"http://api.example.org\"}")
                                           << QStringList() << "only loopback";
        QTest::newRow("plain http from env")
            << QByteArray("{}")
            << QStringList{QStringLiteral("KAVEX_WEBSITE_ORIGIN=http://10.0.0.1")}
            << "websiteOrigin";
        // The host is loopback here, so it is the scheme that gets refused.
        QTest::newRow("ftp") << QByteArray("{\"baseUrl\":\"ftp://127.0.0.1\"}") << QStringList()
                             << "https://";
        // A path is refused, while a lone trailing slash is merely dropped, as the file test above
        // shows.
        QTest::newRow("path in origin") << QByteArray("{\"baseUrl\":\"https://a.example.org/api\"}")
                                        << QStringList() << "without path";
        QTest::newRow("credentials") << QByteArray("{\"baseUrl\":\"https://u:p@a.example.org\"}")
                                     << QStringList() << "credentials";
        QTest::newRow("lists of unequal length")
            << QByteArray("{\"appId\":{\"a\":[1,2],\"b\":[3]}}") << QStringList()
            << "differ in length";
        QTest::newRow("list of text")
            << QByteArray("{\"appId\":{\"a\":[\"x\"],\"b\":[3]}}") << QStringList() << "integers";
        QTest::newRow("short app id")
            << QByteArray("{\"appId\":\"abc\"}") << QStringList() << "10 characters";
        QTest::newRow("short key")
            << QByteArray("{\"analyticsKey\":\"abc\"}") << QStringList() << "36 characters";
        // A path is fine in this address, but a key in front of the host is not, unlike in
        // crashReportDsn.
        QTest::newRow("credentials in the analytics endpoint")
            << QByteArray("{\"analyticsEndpoint\":\"https://key@a.example.org/e\"}")
            << QStringList() << "credentials";
        QTest::newRow("idle limit of zero")
            << QByteArray("{\"answerIdleSeconds\":0}") << QStringList() << "answerIdleSeconds";
        // Fractions are refused rather than rounded to a whole number of seconds.
        QTest::newRow("idle limit as a fraction")
            << QByteArray("{\"answerIdleSeconds\":1.5}") << QStringList() << "answerIdleSeconds";
        QTest::newRow("idle limit from env not a number")
            << QByteArray("{}") << QStringList{QStringLiteral("KAVEX_ANSWER_IDLE_SECONDS=soon")}
            << "whole number";
        QTest::newRow("idle limit too long")
            << QByteArray("{}") << QStringList{QStringLiteral("KAVEX_ANSWER_IDLE_SECONDS=99999")}
            << "3600";
        // The key before the host is allowed for this setting; plain http to a host that is not
        // loopback is the reason for the refusal.
        QTest::newRow("plain http dsn")
            << QByteArray("{\"crashReportDsn\":\"http://key@crash.example.org/1\"}")
            << QStringList() << "crashReportDsn";
    }
    void unusableSettingsNameTheProblem() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, env);
        QFETCH(QString, mentions);
        const QString path = writeFile("bad.json", file);
        // Caught by hand instead of with the throwing macro, because the message has to be
        // inspected. If load returns normally, QFAIL ends the row.
        try {
            (void)DeploymentSettings::load(path, environment(env));
            QFAIL("the settings must be refused");
        } catch (const ConfigurationError& error) {
            QVERIFY2(error.message().contains(mentions), qPrintable(error.message()));
        }
    }

    void missingOrHugeFileIsRefused() {
        // A file that was asked for must exist; load does not quietly fall back to the defaults.
        QVERIFY_THROWS_EXCEPTION(
            ConfigurationError,
            DeploymentSettings::load(_dir.filePath(QStringLiteral("none.json")), environment()));
        QVERIFY_THROWS_EXCEPTION(
            ConfigurationError,
            DeploymentSettings::load(writeFile("huge.json", QByteArray(100'000, ' ')),
                                     environment()));
        // The path of a directory is refused as well.
        QVERIFY_THROWS_EXCEPTION(ConfigurationError,
                                 DeploymentSettings::load(_dir.path(), environment()));
    }

    void aCrashReportAddressMayCarryItsKey_data() {
        QTest::addColumn<QString>("dsn");
        QTest::newRow("https with key") << "https://0123abcd@crash.example.org/42";
        QTest::newRow("loopback http with key") << "http://k3y@127.0.0.1:9000/7";
    }
    void aCrashReportAddressMayCarryItsKey() {
        QFETCH(QString, dsn);
        const auto s = DeploymentSettings::load(
            QString(), environment({QStringLiteral("KAVEX_CRASH_REPORT_DSN=") + dsn}));
        // The address comes back unchanged, with its key, port and path.
        QCOMPARE(s.crashReportDsn, dsn);
    }

    void loopbackHostsMayUsePlainHttp_data() {
        QTest::addColumn<QString>("origin");
        QTest::newRow("localhost") << "http://localhost:8765";
        QTest::newRow("127.x") << "http://127.1.2.3";
        QTest::newRow("ipv6") << "http://[::1]:9000";
    }
    void loopbackHostsMayUsePlainHttp() {
        QFETCH(QString, origin);
        const auto s = DeploymentSettings::load(
            QString(), environment({QStringLiteral("KAVEX_BASE_URL=") + origin}));
        QCOMPARE(s.baseUrl, origin);
    }
};

QTEST_GUILESS_MAIN(TestDeploymentSettings)
#include "tst_deploymentsettings.moc"
