#pragma once

#include <memory>

#include "shell/engine/EngineService.h"

namespace zamo {

// The one way a test reaches the engine behind a service mutably, to set a
// document up; production code edits through the service.
struct EngineServiceTestAccess {
    static Engine& Mutable(EngineService& service) { return *service.engine_; }
};

inline Engine& MutableEngine(EngineService& service) { return EngineServiceTestAccess::Mutable(service); }
inline Engine& MutableEngine(EngineService* service) { return EngineServiceTestAccess::Mutable(*service); }
inline Engine& MutableEngine(const std::shared_ptr<EngineService>& service) {
    return EngineServiceTestAccess::Mutable(*service);
}
inline Engine& MutableEngine(const std::unique_ptr<EngineService>& service) {
    return EngineServiceTestAccess::Mutable(*service);
}

}  // namespace zamo
