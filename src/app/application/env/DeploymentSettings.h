// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace kavex {

// Where this build talks to and how it identifies itself. Read once at start-up from
// built-in defaults (the local kavex-server on loopback), then a JSON settings file,
// then KAVEX_* environment variables, each overriding the one before.
struct DeploymentSettings {
    QString baseUrl;           // backend origin ("prod")
    QString testBaseUrl;       // backend origin ("dev", "test")
    QString websiteOrigin;     // sign-in and information pages
    QString crashReportDsn;    // empty: crash reports off
    QString analyticsEndpoint; // empty: analytics events are dropped
    QString appId;             // 10 characters
    QString testAppId;         // 10 characters
    QString analyticsKey;      // 36 characters, or empty
    // An answer that hears nothing from the backend for this long fails as a lost
    // connection, in the window and in kavex-cli alike.
    int answerIdleSeconds = kDefaultAnswerIdleSeconds;

    static constexpr int kDefaultAnswerIdleSeconds = 120;
    static constexpr int kMaxAnswerIdleSeconds = 3600;

    bool operator==(const DeploymentSettings&) const = default;

    static DeploymentSettings defaults();

    // The file named by KAVEX_SETTINGS, else deployment.json in the user's configuration
    // folder if there is one. Throws ConfigurationError naming the key or the file.
    static DeploymentSettings load(const QProcessEnvironment& environment);
    // `file` may be empty (no file). A file that is named but missing is an error.
    static DeploymentSettings load(const QString& file, const QProcessEnvironment& environment);

    // Applies the JSON text of a settings file; `source` names it in error messages.
    void applyJson(const QByteArray& json, const QString& source);
    void applyEnvironment(const QProcessEnvironment& environment);
    // Throws ConfigurationError when an origin or identifier is unusable.
    void validate() const;
};

} // namespace kavex
