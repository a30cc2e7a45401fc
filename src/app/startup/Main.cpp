#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/dock/DockHost.h"
#include "app/main/MainWindow.h"
#include "app/platform/LibSecretStore.h"
#include "app/startup/ApplicationRuntime.h"
#include "app/startup/PlatformSetup.h"
#include "app/startup/TestDriver.h"
#include "app/startup/ZamoApplication.h"
#include "app/tools/ToolboxPanel.h"
#include "composite/EffectRenderers.h"
#include "engine/SvgExchange.h"
#include "fx/LayerEffectRenderer.h"
#include "shell/i18n/I18nService.h"
#include "shell/platform/BuildInfo.h"
#include "shell/platform/FullscreenDiagnostics.h"
#include "shell/platform/SystemEnvironment.h"
#include "shell/settings/AiSettingsStorage.h"

#ifndef ZAMO_VERSION
#define ZAMO_VERSION "0.0.0"
#endif

namespace {

constexpr const char* Usage = "usage: zamo [--version] [--help] [--] [file...]";

std::string Joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const auto& argument : arguments) text += (text.empty() ? "" : ", ") + argument;
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zamo;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Options are read before the toolkit starts, so --version needs no display.
    for (const std::string& argument : arguments) {
        if (argument == "--") break;
        if (argument == "--version") {
            std::printf("zamo %s (%s)\n", ZAMO_VERSION, BuildInfo::Label().c_str());
            return 0;
        }
        if (argument == "--help") {
            std::printf("%s\n", Usage);
            return 0;
        }
        if (argument.starts_with('-')) {
            std::fprintf(stderr, "zamo: unknown option '%s'\n%s\n", argument.c_str(), Usage);
            return 2;
        }
    }

    FullscreenDiagnostics::Write("Program.Main entered. args=[" + Joined(arguments) + "]");
    std::set_terminate(&ZamoApplication::OnTerminate);
    PlatformSetup::Configure(SystemEnvironment::Instance());

    ZamoApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zamo"));
    QApplication::setApplicationVersion(QStringLiteral(ZAMO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("Zamo"));
    // The main window's close ends the application, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);

    I18nService::Instance().LoadFallbackStrings();
    I18nService::Instance().SetLanguage("en");

    AiSettingsStorage::SetSecretStore(std::make_shared<LibSecretStore>());
    // Every composite of the product draws layer styles, also those made
    // outside a document's engine.
    EffectRenderers::Install(LayerEffectRenderer::Shared());
    // .svg and .svgz saves write the document's vector layers.
    SvgExchange::Install();
    // The first frame shows the panels on the front tabs; the others are
    // built right after it, the command search index too, and each tool
    // flyout when it first opens.
    DockHost::SetDeferHiddenPanels(true);
    MainWindow::SetDeferSearchIndex(true);
    ToolboxPanel::SetDeferFlyouts(true);
    ApplicationRuntime runtime;
    runtime.InstallTerminationSignals();
    runtime.Start(arguments);
    TestDriver::StartIfRequested(runtime.Window(), runtime.Names(), SystemEnvironment::Instance());
    const int exitCode = QApplication::exec();
    FullscreenDiagnostics::Write("Classic desktop lifetime returned exitCode=" + std::to_string(exitCode) +
                                 "; invoking PlatformExit.FastExit.");
    PlatformExit::FastExit(exitCode);
}
