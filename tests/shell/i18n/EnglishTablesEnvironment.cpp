#include <gtest/gtest.h>

#include "shell/i18n/I18nService.h"

namespace zamo {
namespace {

// The view models look their texts up in the process's tables. A test run
// alone in its process (as ctest runs each) reads them in English, as it
// does after any other test that loaded them, so no result depends on the
// tests that ran before it.
class EnglishTables : public ::testing::Environment {
public:
    void SetUp() override { I18nService::Instance().Initialize("en"); }
};

const ::testing::Environment* const englishTables = ::testing::AddGlobalTestEnvironment(new EnglishTables);

}  // namespace
}  // namespace zamo
