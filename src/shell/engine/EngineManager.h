#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "shell/engine/DocumentCloseMemoryReclaimer.h"
#include "shell/engine/EnginePerformanceEvents.h"
#include "shell/engine/EngineService.h"
#include "shell/mvvm/IUiDispatcher.h"

namespace zamo {

// The open documents of the application, in opening order, and the active
// one. Used on the user-interface thread, except the detached loads, which
// are meant for worker threads and touch nothing of the manager's state.
class EngineManager {
public:
    using ServicePtr = std::shared_ptr<EngineService>;

    explicit EngineManager(IUiDispatcher& ui, EnginePerformanceEvents& log = EnginePerformanceEvents::Log());
    EngineManager(const EngineManager&) = delete;
    EngineManager& operator=(const EngineManager&) = delete;

    const std::vector<ServicePtr>& Documents() const { return documents_; }
    const ServicePtr& Active() const { return active_; }
    Event<> ActiveChanged;
    Event<> DocumentsChanged;
    DocumentCloseMemoryReclaimer& Reclaimer() { return reclaimer_; }

    // Each composites the new document, then registers and activates it.
    // An empty document's first layer is transparent, or opaque white.
    ServicePtr OpenEmpty(uint32_t width, uint32_t height, bool transparent = true);
    ServicePtr OpenFromFile(const std::filesystem::path& path);
    ServicePtr OpenEncrypted(const std::filesystem::path& path, std::string_view password);

    // Neither composited nor registered: the caller prepares the
    // presentation on the same worker, publishes it on the user-interface
    // thread and then registers the service.
    ServicePtr OpenFromFileDetached(const std::filesystem::path& path) const { return LoadFileEngine(path); }
    ServicePtr OpenFromBytesDetached(std::span<const uint8_t> data, const std::string& fileName) const;
    // Decrypts a password-encrypted image into a one-layer document.
    ServicePtr OpenEncryptedDetached(const std::filesystem::path& path, std::string_view password) const;
    // Whether a file the document links to outside its own folder may be
    // read, asked with the file's real path; none reads none of them.
    using LinkedFileApproval = std::function<bool(const std::filesystem::path&)>;
    // Loads a file by its extension into a new service. The open log line is
    // written whether the loader succeeds or throws; its failure reaches the
    // caller. The approval is asked during this load only.
    ServicePtr LoadFileEngine(const std::filesystem::path& path, const LinkedFileApproval& approve = {}) const;

    // Nothing happens for a service that is active already or not open.
    void Activate(const ServicePtr& service);
    // Closes an open service: releases it, schedules a reclaim and picks the
    // most recently opened remaining document as active; closing the last
    // opens an empty 800 x 600 one.
    void Close(const ServicePtr& service);
    void AddExisting(ServicePtr service) { AddAndActivate(std::move(service)); }
    // Appends a service that is not yet open, without activating it.
    void RegisterExisting(ServicePtr service);
    // Appends (without checking for a duplicate) and activates.
    void AddAndActivate(ServicePtr service);

    // The extension as the loaders are chosen by: from the last dot of the
    // file name, lower-cased; empty when there is none.
    static std::string LowerExtension(const std::filesystem::path& fileName);

private:
    template <typename Load>
    ServicePtr LoadLogged(std::string_view prefix, std::string_view extension, Load&& load) const;

    IUiDispatcher& ui_;
    EnginePerformanceEvents& log_;
    DocumentCloseMemoryReclaimer reclaimer_;
    std::vector<ServicePtr> documents_;
    ServicePtr active_;
};

}  // namespace zamo
