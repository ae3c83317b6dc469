// SPDX-License-Identifier: MIT
#pragma once

#include "storage/AccountStore.h"
#include "storage/ChatStore.h"
#include "storage/ImageStore.h"

#include <functional>
#include <memory>

namespace kavex::server {

// Everything the server keeps, behind one interface with an implementation per database.
// Every operation runs on the caller's thread and throws StorageError on failure.
class Repository
    : public ChatStore
    , public ImageStore
    , public AccountStore {
public:
    ~Repository() override = default;
    [[nodiscard]] virtual QString backendName() const = 0;
    // The instance whose answers this storage writes; pairs begun from now on carry it.
    virtual void setInstanceName(const QString& name) = 0;
    // Pairs this instance began and never completed: it stopped while they ran.
    [[nodiscard]] virtual QList<UnfinishedPair> unfinishedPairsOfThisInstance() = 0;
    // Asks the database now: true when it answers and its schema is the one this build
    // needs (another instance may still be migrating it). Reconnects once when the
    // connection was lost; never throws.
    [[nodiscard]] virtual bool isReady() = 0;
    // Runs work in one transaction, committed when it returns and undone when it throws.
    // The operations it calls become parts of it: one that fails is undone alone.
    virtual void inTransaction(const std::function<void()>& work) = 0;
    virtual void close() = 0;
};

// "sqlite:PATH" or "postgresql://user:password@host:port/name?options". Opens the
// database and brings its schema up to date; throws StorageError when it cannot.
std::unique_ptr<Repository> openRepository(const QString& location);

} // namespace kavex::server
