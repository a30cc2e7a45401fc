#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "shell/documents/ScriptedFileHost.h"
#include "shell/engine/EngineManager.h"
#include "shell/engine/EngineService.h"
#include "shell/main/MainViewModel.h"
#include "shell/mvvm/ManualUiDispatcher.h"
#include "shell/platform/EmbeddedAssetSource.h"
#include "shell/settings/SettingsTestSupport.h"
#include "shell/support/ScopedLanguage.h"
#include "shell/support/ShellTestSupport.h"

namespace zamo::test {

// The main view model over a real document manager, with settings in
// memory and a scripted file host (installed by the test where it wants one).
class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { vm_ = std::make_unique<MainViewModel>(engines_, ui_, i18n_); }

    ScopedMemoryStore store_;
    FakeEnvironment env_;
    I18nService i18n_{env_, EmbeddedAssetSource::Instance()};
    FixtureLanguage language_{i18n_};
    ManualUiDispatcher ui_;
    EngineManager engines_{ui_};
    ScriptedFileHost host_;
    std::unique_ptr<MainViewModel> vm_;
};

}  // namespace zamo::test
