// SPDX-License-Identifier: MIT
#include "core/ServiceRegistry.h"

#include <cxxabi.h>

namespace kavex {

namespace {

// Keeps at most one entry per type, and names the type readably when a registration repeats or a
// lookup fails. The environment filter, accepts(), runs before anything reaches store().
QString readableTypeName(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
    // __cxa_demangle allocates with malloc, so the caller must free the result; freeing null does
    // nothing.
    std::free(demangled);
    return name;
}

} // namespace

ServiceRegistry::ServiceRegistry(QString environment)
    : _environment(std::move(environment)) {}

ServiceRegistry& ServiceRegistry::instance() {
    static ServiceRegistry registry(QStringLiteral("prod"));
    return registry;
}

bool ServiceRegistry::accepts(const Environments& envs) const {
    // An empty set admits every environment; under "prod", a set holding only "dev" is refused.
    return envs.isEmpty() || envs.contains(_environment);
}

void ServiceRegistry::store(std::type_index type, Entry entry) {
    // try_emplace leaves an existing entry untouched, so the first registration survives the
    // throw.
    auto [it, inserted] = _entries.try_emplace(type, std::move(entry));
    if (!inserted) {
        throw StateError(QStringLiteral("%1 is already registered").arg(readableTypeName(type)));
    }
}

const ServiceRegistry::Entry& ServiceRegistry::find(std::type_index type) const {
    auto it = _entries.find(type);
    if (it == _entries.end()) {
        throw StateError(QStringLiteral("%1 is not registered").arg(readableTypeName(type)));
    }
    return it->second;
}

} // namespace kavex
