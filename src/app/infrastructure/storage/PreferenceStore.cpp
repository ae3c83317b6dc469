// SPDX-License-Identifier: MIT
#include "infrastructure/storage/PreferenceStore.h"

#include "core/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace kavex {

namespace {

Q_LOGGING_CATEGORY(lcPreferences, "kavex.preferences")

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The identities in this file are all the backend asks of a user, so nobody else on the
// machine may read it. The file is created private before the first write, so that the
// settings' own atomic rewrite takes its permissions over; they are set again after
// every write in case something else widened them.
void keepPrivate(const QString& fileName) {
    if (fileName.isEmpty() || !QDir::isAbsolutePath(fileName)) {
        return; // a platform store that is not a file of ours
    }
    if (!QFileInfo::exists(fileName)) {
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        QFile file(fileName);
        (void)file.open(QIODevice::WriteOnly, kOwnerOnly); // a failure shows in the write
        return;
    }
    if (QFileInfo(fileName).isFile() && !QFile::setPermissions(fileName, kOwnerOnly)) {
        qCWarning(lcPreferences) << "the preference file could not be made private";
    }
}

} // namespace

QCoro::Task<std::shared_ptr<PreferenceStore>> PreferenceStore::open() {
    co_return std::make_shared<PreferenceStore>(
        std::make_unique<QSettings>(QStringLiteral("Kavex"), QStringLiteral("Kavex")));
}

QCoro::Task<std::shared_ptr<PreferenceStore>> PreferenceStore::open(const QString& iniFile) {
    co_return std::make_shared<PreferenceStore>(
        std::make_unique<QSettings>(iniFile, QSettings::IniFormat));
}

PreferenceStore::PreferenceStore(std::unique_ptr<QSettings> settings)
    : _settings(std::move(settings)) {
    keepPrivate(_settings->fileName());
    for (const QString& key : _settings->allKeys()) {
        const QVariant value = _settings->value(key);
        if (value.typeId() == QMetaType::QString) {
            _values.insert(key, value.toString());
        } else {
            // Someone else wrote this key; leave it alone rather than guess its meaning.
            qCWarning(lcPreferences) << "preference" << key << "is not text; ignored";
        }
    }
}

std::optional<QString> PreferenceStore::getString(const QString& key) const {
    const auto it = _values.constFind(key);
    return it == _values.cend() ? std::nullopt : std::optional(*it);
}

QCoro::Task<> PreferenceStore::setString(const QString& key, const QString& value) {
    _values.insert(key, value);
    _settings->setValue(key, value);
    commit(key);
    co_return;
}

QCoro::Task<> PreferenceStore::remove(const QString& key) {
    _values.remove(key);
    _settings->remove(key);
    commit(key);
    co_return;
}

void PreferenceStore::commit(const QString& key) {
    keepPrivate(_settings->fileName());
    _settings->sync();
    keepPrivate(_settings->fileName());
    if (_settings->status() != QSettings::NoError) {
        throw StorageError(
            QStringLiteral("The preference store rejected the change of \"%1\" (%2)")
                .arg(key, _settings->status() == QSettings::AccessError
                              ? QStringLiteral("no access to ") + _settings->fileName()
                              : QStringLiteral("bad format")));
    }
}

} // namespace kavex
