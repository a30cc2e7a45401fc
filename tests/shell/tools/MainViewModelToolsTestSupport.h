#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/platform/EmbeddedAssetSource.h"
#include "shell/settings/AiSettingsStorage.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo::test {

// The application's view model over a real document manager with settings
// in memory; what reaches a document is read back from its engine.
class ToolsViewModelTest : public ::testing::Test {
protected:
    std::unique_ptr<MainViewModel> MakeViewModel() {
        auto vm = std::make_unique<MainViewModel>(engines_, ui_, i18n_);
        vm->PropertyChanged.Subscribe([this](std::string_view name) { changed_.emplace_back(name); });
        return vm;
    }
    std::shared_ptr<EngineService> OpenDocument(MainViewModel& vm, uint32_t width = 96, uint32_t height = 64) {
        auto service = engines_.OpenEmpty(width, height);
        vm.Tabs().AddOpenDocument(std::make_shared<DocumentViewModel>(service, std::nullopt));
        return service;
    }
    const BrushTip& Tip(const std::shared_ptr<EngineService>& engine) {
        return MutableEngine(engine).Painting().GetBrushTip();
    }

    // API keys an earlier test left in memory belong to that test's store.
    struct SessionKeysReset {
        SessionKeysReset() { AiSettingsStorage::ResetSessionKeys(); }
        ~SessionKeysReset() { AiSettingsStorage::ResetSessionKeys(); }
    } sessionKeys_;
    // The texts view models look up in the process's tables, in English.
    struct EnglishTexts {
        EnglishTexts() { I18nService::Instance().Initialize("en"); }
    } englishTexts_;
    ScopedMemoryStore store_;
    FakeEnvironment env_;
    I18nService i18n_{env_, EmbeddedAssetSource::Instance()};
    FixtureLanguage language_{i18n_};
    ManualUiDispatcher ui_;
    EngineManager engines_{ui_};
    std::vector<std::string> changed_;
};

}  // namespace zamo::test
