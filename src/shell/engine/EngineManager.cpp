/*
 * Loads documents into services and keeps the list of open ones together with the active one. A
 * load runs to its end before the service is registered, so one that throws leaves the list as it
 * was. The open calls composite the new service before AddAndActivate, so listeners meet a
 * document that is ready to show. Closing removes the service, releases it and schedules a
 * reclaim, in that order, before the events go out.
 */
#include "shell/engine/EngineManager.h"

#include <algorithm>
#include <chrono>

#include "core/Errors.h"

namespace zamo {

EngineManager::EngineManager(IUiDispatcher& ui, EnginePerformanceEvents& log) : ui_(ui), log_(log), reclaimer_(ui) {}

std::string EngineManager::LowerExtension(const std::filesystem::path& fileName) {
    std::string extension = fileName.extension().string();
    // Shifts just A to Z and leaves other bytes as they are, so the locale plays no part:
    // Photo.PSD gives .psd.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension;
}

template <typename Load>
EngineManager::ServicePtr EngineManager::LoadLogged(std::string_view prefix, std::string_view extension,
                                                    Load&& load) const {
    // The service starts as a 1 x 1 document, so writeLine has a canvas and layers to report even
    // if the load throws early.
    auto service = std::make_shared<EngineService>(ui_, 1, 1);
    const auto start = std::chrono::steady_clock::now();
    auto writeLine = [&] {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        std::string line(prefix);
        line.append(extension)
            .append(" loaded in ")
            .append(std::to_string(elapsed))
            .append(" ms, canvas=")
            .append(std::to_string(service->CanvasWidth()))
            .append("x")
            .append(std::to_string(service->CanvasHeight()))
            .append(", layers=")
            .append(std::to_string(service->Layers().size()));
        log_.DebugWrite(line);
    };
    try {
        load(*service);
    } catch (...) {
        writeLine();
        // Rethrows the same exception after the log line, so callers can still catch it by its own
        // type.
        throw;
    }
    writeLine();
    return service;
}

EngineManager::ServicePtr EngineManager::LoadFileEngine(const std::filesystem::path& path,
                                                        const LinkedFileApproval& approve) const {
    const std::string extension = LowerExtension(path);
    return LoadLogged("[open] ", extension, [&](EngineService& service) { service.OpenFile(path, approve); });
}

EngineManager::ServicePtr EngineManager::OpenFromBytesDetached(std::span<const uint8_t> data,
                                                               const std::string& fileName) const {
    const std::string extension = LowerExtension(fileName);
    return LoadLogged("[open-bytes] ", extension, [&](EngineService& service) { service.OpenBytes(data, fileName); });
}

EngineManager::ServicePtr EngineManager::OpenEmpty(uint32_t width, uint32_t height, bool transparent) {
    auto service = std::make_shared<EngineService>(ui_, width, height, transparent);
    service->RefreshComposite();
    AddAndActivate(service);
    return service;
}

EngineManager::ServicePtr EngineManager::OpenFromFile(const std::filesystem::path& path) {
    auto service = LoadFileEngine(path);
    service->RefreshComposite();
    AddAndActivate(service);
    return service;
}

EngineManager::ServicePtr EngineManager::OpenEncryptedDetached(const std::filesystem::path& path,
                                                               std::string_view password) const {
    return LoadLogged("[open] ", ".durv-enc", [&](EngineService& service) { service.OpenEncrypted(path, password); });
}

EngineManager::ServicePtr EngineManager::OpenEncrypted(const std::filesystem::path& path, std::string_view password) {
    auto service = OpenEncryptedDetached(path, password);
    service->RefreshComposite();
    AddAndActivate(service);
    return service;
}

void EngineManager::Activate(const ServicePtr& service) {
    if (!service || service == active_) return;
    if (std::find(documents_.begin(), documents_.end(), service) == documents_.end()) return;
    active_ = service;
    ActiveChanged();
}

void EngineManager::Close(const ServicePtr& service) {
    auto it = std::find(documents_.begin(), documents_.end(), service);
    if (!service || it == documents_.end()) return;
    // Keep the service alive through its release even when the list held
    // the last reference.
    const ServicePtr closing = service;
    documents_.erase(it);
    closing->ReleaseDocumentResources();
    reclaimer_.ScheduleReclaim();
    // Listeners run while active_ is still the closed service if that was the active one;
    // ActiveChanged follows once the new choice is made.
    DocumentsChanged();
    if (closing == active_) {
        // With A, B and C open and B active, closing B makes C active.
        active_ = documents_.empty() ? nullptr : documents_.back();
        ActiveChanged();
    }
    // Closing the last document, when it is active, first raises ActiveChanged with a null
    // Active(), then both events come from OpenEmpty. The list is tested afresh, so a document
    // opened by a listener makes the empty one unnecessary.
    if (documents_.empty()) OpenEmpty(800, 600);
}

void EngineManager::RegisterExisting(ServicePtr service) {
    if (!service || std::find(documents_.begin(), documents_.end(), service) != documents_.end()) return;
    documents_.push_back(std::move(service));
    DocumentsChanged();
}

void EngineManager::AddAndActivate(ServicePtr service) {
    if (!service) throw ArgumentNullError("svc");
    // Copied into the list before the move below empties service; both members are set before
    // either event, so listeners see them agree.
    documents_.push_back(service);
    active_ = std::move(service);
    DocumentsChanged();
    ActiveChanged();
}

}  // namespace zamo
