// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace kavex {

// The platform key-value preference store (QSettings: NSUserDefaults on macOS, an INI
// file on Linux), read once into memory. Reads are synchronous from that copy; a write
// or removal updates the copy first, then hands the change to the platform and fails
// with StorageError when the platform rejects it.
class PreferenceStore {
public:
    // The user's own store for this application.
    static QCoro::Task<std::shared_ptr<PreferenceStore>> open();
    // A store on a given INI file (tests, portable set-ups).
    static QCoro::Task<std::shared_ptr<PreferenceStore>> open(const QString& iniFile);

    explicit PreferenceStore(std::unique_ptr<QSettings> settings);

    // Nothing when the key is absent or holds something other than text.
    [[nodiscard]] std::optional<QString> getString(const QString& key) const;
    QCoro::Task<> setString(const QString& key, const QString& value);
    QCoro::Task<> remove(const QString& key);

private:
    void commit(const QString& key);

    std::unique_ptr<QSettings> _settings;
    QHash<QString, QString> _values;
};

} // namespace kavex
