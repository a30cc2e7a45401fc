#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>

#include "shell/engine/EngineService.h"

namespace zamo {

// The one way a test reaches the engine behind a service mutably, to set a
// document up; production code edits through the service.
struct EngineServiceTestAccess {
    static Engine& Mutable(EngineService& service) { return *service.engine_; }
    static void Show(EngineService& service) { service.RefreshAndNotifyOnce(); }
    // The frame the CPU renderer draws into.
    static std::span<const uint8_t> CpuFrame(const EngineService& service) {
        return service.previewHost_->Cpu().Frame();
    }
};

inline Engine& MutableEngine(EngineService& service) { return EngineServiceTestAccess::Mutable(service); }
inline Engine& MutableEngine(EngineService* service) { return EngineServiceTestAccess::Mutable(*service); }
inline Engine& MutableEngine(const std::shared_ptr<EngineService>& service) {
    return EngineServiceTestAccess::Mutable(*service);
}
inline Engine& MutableEngine(const std::unique_ptr<EngineService>& service) {
    return EngineServiceTestAccess::Mutable(*service);
}

// A document set up as one edit the views hear of, as an edit of the service
// would end: edit(engine), then one recomposite and exactly one Changed (none
// of them when the edit throws). Returns what the edit returned.
template <typename Edit>
auto EditDocument(EngineService& service, Edit&& edit) {
    if constexpr (std::is_void_v<std::invoke_result_t<Edit, Engine&>>) {
        edit(MutableEngine(service));
        EngineServiceTestAccess::Show(service);
    } else {
        auto result = edit(MutableEngine(service));
        EngineServiceTestAccess::Show(service);
        return result;
    }
}

}  // namespace zamo
