#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/i18n/I18nService.h"

namespace zamo::test {

// Shows every text in one language while it lives: the process's tables
// (status texts, reports, counted phrases) and the tables a view model was
// given of its own, which are another object, so that no text stays in the
// language of the one not switched. Each gets its language back at the end,
// also when the test stops early.
class ScopedLanguage {
public:
    explicit ScopedLanguage(std::string_view code, std::initializer_list<I18nService*> own = {}) {
        tables_.emplace_back(&I18nService::Instance(), I18nService::Instance().CurrentLanguage());
        for (I18nService* tables : own)
            if (tables != &I18nService::Instance()) tables_.emplace_back(tables, tables->CurrentLanguage());
        Switch(code);
    }
    ~ScopedLanguage() {
        for (auto& [tables, before] : tables_) tables->SetLanguage(before);
    }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

    // Another language for the rest of the scope.
    void Switch(std::string_view code) {
        for (auto& entry : tables_) entry.first->SetLanguage(code);
    }

private:
    std::vector<std::pair<I18nService*, std::string>> tables_;
};

// A fixture's view model tables and the process's in the language a test
// asks for, until the test ends (declared after the tables it switches).
class FixtureLanguage {
public:
    explicit FixtureLanguage(I18nService& own) : own_(own) {}
    void Show(std::string_view code) {
        shown_.reset();
        shown_.emplace(code, std::initializer_list<I18nService*>{&own_});
    }

private:
    I18nService& own_;
    std::optional<ScopedLanguage> shown_;
};

}  // namespace zamo::test
