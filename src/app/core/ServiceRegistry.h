// SPDX-License-Identifier: MIT
#pragma once

#include "core/Errors.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace kavex {

// Finds collaborators by type. Three lifetimes: an instance built once at registration,
// a builder called on every lookup, and the awaited result of an asynchronous builder.
// A registration that names environments is made only when the active environment is
// among them, so a value meant for another environment is never even built.
class ServiceRegistry {
public:
    using Environments = QSet<QString>;

    explicit ServiceRegistry(QString environment);

    // The process-wide registry; its instances live until the process ends.
    static ServiceRegistry& instance();

    [[nodiscard]] const QString& environment() const { return _environment; }

    template <class T>
    void registerInstance(std::shared_ptr<T> value, const Environments& envs = {}) {
        if (accepts(envs)) {
            store(typeid(T), Entry{std::move(value), nullptr});
        }
    }

    // Builds the instance now (and only when the environment filter lets it through).
    template <class T, class Builder>
    void registerSingleton(Builder build, const Environments& envs = {}) {
        if (accepts(envs)) {
            std::shared_ptr<T> value = build();
            store(typeid(T), Entry{std::move(value), nullptr});
        }
    }

    template <class T, class Builder>
    void registerFactory(Builder build, const Environments& envs = {}) {
        if (accepts(envs)) {
            store(typeid(T),
                  Entry{nullptr, [build = std::move(build)]() mutable -> std::shared_ptr<void> {
                            std::shared_ptr<T> value = build();
                            return value;
                        }});
        }
    }

    // Awaits the builder now; every lookup then returns what it produced.
    template <class T, class AsyncBuilder>
    QCoro::Task<> registerResolved(AsyncBuilder build, const Environments& envs = {}) {
        if (!accepts(envs)) {
            co_return;
        }
        std::shared_ptr<T> value = co_await build();
        store(typeid(T), Entry{std::move(value), nullptr});
    }

    template <class T>
    [[nodiscard]] std::shared_ptr<T> get() const {
        const Entry& entry = find(typeid(T));
        std::shared_ptr<void> value = entry.factory ? entry.factory() : entry.instance;
        return std::static_pointer_cast<T>(value);
    }

    template <class T>
    [[nodiscard]] bool isRegistered() const {
        return _entries.contains(typeid(T));
    }

private:
    struct Entry {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> factory;
    };

    [[nodiscard]] bool accepts(const Environments& envs) const;
    void store(std::type_index type, Entry entry);
    [[nodiscard]] const Entry& find(std::type_index type) const;

    QString _environment;
    std::unordered_map<std::type_index, Entry> _entries;
};

} // namespace kavex
