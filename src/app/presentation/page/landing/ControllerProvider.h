// SPDX-License-Identifier: MIT
#pragma once

#include "core/ControllerBase.h"
#include "core/ServiceRegistry.h"

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

class QWidget;

namespace kavex {

// Hands the screens their controllers: each is obtained from the registry the first time a
// screen reads it, then the same one is returned to every reader, until closeAll().
class ControllerProvider {
public:
    explicit ControllerProvider(ServiceRegistry& registry)
        : _registry(registry) {}
    ~ControllerProvider() { closeAll(); }

    ControllerProvider(const ControllerProvider&) = delete;
    ControllerProvider& operator=(const ControllerProvider&) = delete;

    // The provider of the nearest landing shell at or above the widget, or nullptr.
    [[nodiscard]] static ControllerProvider* of(const QWidget* widget);

    template <class T>
    T& read() {
        const auto found = _controllers.find(typeid(T));
        if (found != _controllers.end()) {
            return static_cast<T&>(*found->second);
        }
        std::shared_ptr<T> created = _registry.get<T>();
        if (!created) {
            throw StateError(QStringLiteral("No controller is registered for this type"));
        }
        _controllers.emplace(typeid(T), created);
        _creationOrder.push_back(created);
        return *created;
    }

    // Whether a screen has read the controller yet.
    template <class T>
    [[nodiscard]] bool has() const {
        return _controllers.contains(typeid(T));
    }
    [[nodiscard]] int count() const { return int(_creationOrder.size()); }

    // Closes every controller created so far, the newest first; later reads build new ones.
    void closeAll();

private:
    ServiceRegistry& _registry;
    std::unordered_map<std::type_index, std::shared_ptr<ControllerBase>> _controllers;
    std::vector<std::shared_ptr<ControllerBase>> _creationOrder;
};

} // namespace kavex
