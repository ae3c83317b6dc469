// SPDX-License-Identifier: MIT
#include "application/env/DeploymentSettings.h"

#include "application/env/OriginRules.h"
#include "application/env/XorText.h"
#include "core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace kavex {

namespace {

// Builds the settings in layers: built-in defaults, then an optional JSON file, then environment
// variables, each layer overwriting just the fields it names. One key table drives both the file
// and the environment layer through member pointers, while the idle time takes its own path
// because it is a number. Origins are trimmed and validate() runs after the last layer, so a
// malformed origin in the file does not matter once a variable replaces it. Problems surface as
// ConfigurationError, and load() then returns no half-filled object.
Q_LOGGING_CATEGORY(lcSettings, "kavex.settings")

constexpr qint64 kMaxSettingsFileBytes = 64 * 1024;

// The member pointer lets one loop fill different fields. mayBeXorLists concerns the JSON layer
// alone: there the value may also be an object for XorText, whereas an environment variable is
// always taken as plain text.
struct TextKey {
    const char* json;
    const char* environment;
    QString DeploymentSettings::*field;
    bool mayBeXorLists;
};

// A new text setting needs its field and one row here; both layers and the unknown-key check then
// pick it up. Limits on its value still have to be added to validate().
const TextKey kKeys[] = {
    {"baseUrl", "KAVEX_BASE_URL", &DeploymentSettings::baseUrl, false},
    {"testBaseUrl", "KAVEX_TEST_BASE_URL", &DeploymentSettings::testBaseUrl, false},
    {"websiteOrigin", "KAVEX_WEBSITE_ORIGIN", &DeploymentSettings::websiteOrigin, false},
    {"crashReportDsn", "KAVEX_CRASH_REPORT_DSN", &DeploymentSettings::crashReportDsn, false},
    {"analyticsEndpoint", "KAVEX_ANALYTICS_ENDPOINT", &DeploymentSettings::analyticsEndpoint,
     false},
    {"appId", "KAVEX_APP_ID", &DeploymentSettings::appId, true},
    {"testAppId", "KAVEX_TEST_APP_ID", &DeploymentSettings::testAppId, true},
    {"analyticsKey", "KAVEX_ANALYTICS_KEY", &DeploymentSettings::analyticsKey, true},
};

// Kept out of kKeys because the field is an int, not a QString; each layer and the unknown-key
// check therefore name it separately.
constexpr char kIdleJson[] = "answerIdleSeconds";
constexpr char kIdleEnvironment[] = "KAVEX_ANSWER_IDLE_SECONDS";

// Serves JSON strings and the environment alike. " 90 " gives 90, while "1.5", empty text and
// numbers too large for int throw. The range is left to validate(), so "0" passes here and fails
// there.
int idleSecondsFrom(const QString& text, const QString& source) {
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    if (!ok) {
        throw ConfigurationError(
            QStringLiteral("Setting \"%1\" in %2 must be a whole number of seconds")
                .arg(QLatin1String(kIdleJson), source));
    }
    return seconds;
}

} // namespace

// These values must pass validate() by themselves, since load() may find neither file nor
// variables: http is accepted because the host is loopback, and both identifiers are exactly 10
// characters. Fields not set here stay empty, which validate() accepts for them.
DeploymentSettings DeploymentSettings::defaults() {
    const QString local = QStringLiteral("http://127.0.0.1:8765");
    DeploymentSettings s;
    s.baseUrl = local;
    s.testBaseUrl = local;
    s.websiteOrigin = local;
    s.appId = QStringLiteral("kavexlocal");
    s.testAppId = QStringLiteral("kavextests");
    return s;
}

// An empty KAVEX_SETTINGS counts as unset and falls back to the default location.
DeploymentSettings DeploymentSettings::load(const QProcessEnvironment& environment) {
    QString file = environment.value(QStringLiteral("KAVEX_SETTINGS"));
    if (file.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        const QString candidate = QDir(dir).filePath(QStringLiteral("deployment.json"));
        // With an empty dir the candidate would be relative to the working directory, so that case
        // is skipped. Existence is tested for this default file only; a file named by the variable
        // goes on unchecked, so that a wrong path fails in load() instead of being ignored.
        if (!dir.isEmpty() && QFileInfo::exists(candidate)) {
            file = candidate;
        }
    }
    return load(file, environment);
}

DeploymentSettings DeploymentSettings::load(const QString& file,
                                            const QProcessEnvironment& environment) {
    DeploymentSettings s = defaults();
    if (!file.isEmpty()) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            throw ConfigurationError(
                QStringLiteral("Settings file %1 cannot be read: %2").arg(file, in.errorString()));
        }
        // Checked before readAll() so that an oversized file is not pulled into memory; exactly
        // 65536 bytes still pass.
        if (in.size() > kMaxSettingsFileBytes) {
            throw ConfigurationError(QStringLiteral("Settings file %1 is larger than %2 bytes")
                                         .arg(file)
                                         .arg(kMaxSettingsFileBytes));
        }
        s.applyJson(in.readAll(), file);
    }
    s.applyEnvironment(environment);
    for (QString* origin : {&s.baseUrl, &s.testBaseUrl, &s.websiteOrigin}) {
        if (origin->endsWith(QLatin1Char('/'))) {
            origin->chop(1);
        }
    }
    s.validate();
    return s;
}

void DeploymentSettings::applyJson(const QByteArray& json, const QString& source) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Valid JSON with another top level, such as an array, is refused too; "{}" is accepted and
    // changes nothing.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        throw ConfigurationError(
            QStringLiteral("Settings file %1 is not a JSON object (%2 at offset %3)")
                .arg(source, error.error != QJsonParseError::NoError
                                 ? error.errorString()
                                 : QStringLiteral("wrong top level"))
                .arg(error.offset));
    }
    const QJsonObject object = doc.object();
    for (const TextKey& key : kKeys) {
        const QString name = QString::fromLatin1(key.json);
        const QJsonValue value = object.value(name);
        // A missing key keeps the value of the layer below. An explicit null is not undefined, so
        // it falls through to the type error.
        if (value.isUndefined()) {
            continue;
        }
        if (value.isString()) {
            this->*key.field = value.toString();
        } else if (key.mayBeXorLists && value.isObject()) {
            this->*key.field =
                XorText::decode(value.toObject(), name + QStringLiteral(" in ") + source);
        } else {
            throw ConfigurationError(
                QStringLiteral("Setting \"%1\" in %2 must be %3")
                    .arg(name, source,
                         key.mayBeXorLists
                             ? QStringLiteral("text or an object with two integer lists")
                             : QStringLiteral("text")));
        }
    }
    if (const QJsonValue idle = object.value(QLatin1String(kIdleJson)); !idle.isUndefined()) {
        // toInt() returns 0 for a fraction or a number outside int, so the comparison exposes
        // both: 90.0 is taken as 90, but 90.5 is compared with 0 and refused.
        if (idle.isDouble() && idle.toDouble() == double(idle.toInt())) {
            answerIdleSeconds = idle.toInt();
        } else if (idle.isString()) {
            answerIdleSeconds = idleSecondsFrom(idle.toString(), source);
        } else {
            throw ConfigurationError(
                QStringLiteral("Setting \"%1\" in %2 must be a whole number of seconds")
                    .arg(QLatin1String(kIdleJson), source));
        }
    }
    // Unknown keys only warn, so a file with extra entries still loads. The match is
    // case-sensitive: "baseurl" is reported and baseUrl keeps its earlier value.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const bool known = it.key() == QLatin1String(kIdleJson) ||
                           std::any_of(std::begin(kKeys), std::end(kKeys), [&](const TextKey& k) {
                               return it.key() == QLatin1String(k.json);
                           });
        if (!known) {
            qCWarning(lcSettings) << "ignoring unknown setting" << it.key() << "in" << source;
        }
    }
}

void DeploymentSettings::applyEnvironment(const QProcessEnvironment& environment) {
    for (const TextKey& key : kKeys) {
        const QString name = QString::fromLatin1(key.environment);
        // Tests presence, not content: a variable set to empty text overrides the file, which is
        // how crash reports or analytics configured there can be switched off.
        if (environment.contains(name)) {
            this->*key.field = environment.value(name);
        }
    }
    if (const QString name = QLatin1String(kIdleEnvironment); environment.contains(name)) {
        answerIdleSeconds = idleSecondsFrom(environment.value(name), name);
    }
}

// Stops at the first unusable value and changes nothing. It has to run again after any later
// change to the fields.
void DeploymentSettings::validate() const {
    OriginRules::requireOrigin(baseUrl, QStringLiteral("baseUrl"));
    OriginRules::requireOrigin(testBaseUrl, QStringLiteral("testBaseUrl"));
    OriginRules::requireOrigin(websiteOrigin, QStringLiteral("websiteOrigin"));
    OriginRules::requireKeyedEndpointOrEmpty(crashReportDsn, QStringLiteral("crashReportDsn"));
    OriginRules::requireEndpointOrEmpty(analyticsEndpoint, QStringLiteral("analyticsEndpoint"));
    // The message gives the length found but not the value, so an analytics key of 35 characters
    // is reported as "not 35" without being printed.
    auto requireLength = [](const QString& value, const QString& name, int length,
                            bool mayBeEmpty) {
        if (value.size() != length && !(mayBeEmpty && value.isEmpty())) {
            throw ConfigurationError(
                QStringLiteral("Setting \"%1\" must be %2 characters long%3, not %4")
                    .arg(name)
                    .arg(length)
                    .arg(mayBeEmpty ? QStringLiteral(" or empty") : QString())
                    .arg(value.size()));
        }
    };
    if (answerIdleSeconds < 1 || answerIdleSeconds > kMaxAnswerIdleSeconds) {
        throw ConfigurationError(
            QStringLiteral("Setting \"%1\" must be from 1 to %2 seconds, not %3")
                .arg(QLatin1String(kIdleJson))
                .arg(kMaxAnswerIdleSeconds)
                .arg(answerIdleSeconds));
    }
    requireLength(appId, QStringLiteral("appId"), 10, false);
    requireLength(testAppId, QStringLiteral("testAppId"), 10, false);
    requireLength(analyticsKey, QStringLiteral("analyticsKey"), 36, true);
}

} // namespace kavex
