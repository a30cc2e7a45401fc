#pragma once

#include <string>

#include "core/Event.h"
#include "shell/mvvm/ObservableObject.h"

namespace zamo {

// What the running system tells about itself, probed once per dialog (tests
// give their own).
struct SystemFacts {
    std::string OperatingSystem;  // "Linux 6.1.0-18-amd64"
    std::string Architecture;     // "x86_64"
    bool IsWindows = false;
    bool IsLinux = false;
    bool IsMacOs = false;
    bool HasVector128 = false;
    bool HasSse2 = false;

    static SystemFacts Probe();
};

// Help > About: the product, its build and the facts of the running system;
// every value is read-only and nothing changes while the dialog is open.
class AboutDialogViewModel final : public ObservableObject {
public:
    AboutDialogViewModel() : AboutDialogViewModel(SystemFacts::Probe()) {}
    explicit AboutDialogViewModel(SystemFacts facts) : facts_(std::move(facts)) {}

    std::string Title() const { return "About Zamo"; }
    std::string AppTitle() const { return "Zamo"; }
    std::string Version() const { return "0.1.0-alpha"; }
    // Taken once per run, so the label does not move while the program runs.
    std::string BuildLabel() const;
    std::string Description() const;
    const std::string& OperatingSystem() const { return facts_.OperatingSystem; }
    const std::string& Architecture() const { return facts_.Architecture; }
    std::string FrameworkDescription() const;
    std::string PlatformHost() const;
    std::string SimdAcceleration() const;
    std::string GraphicsEngine() const;

    // OK: the dialog closes.
    void Close() { RequestClose.Emit(); }
    Event<> RequestClose;

private:
    SystemFacts facts_;
};

}  // namespace zamo
