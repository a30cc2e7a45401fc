#pragma once

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "shell/mvvm/BindingRegistry.h"

namespace zamo::test {

// Checks that every group with missing members names why (the feature they
// wait for), and prints and records the missing members by group.
inline void ReportMissingByGroup(const std::map<std::string_view, std::vector<std::string_view>>& missing,
                                 const std::map<std::string_view, std::string_view>& pending, const char* what) {
    std::ostringstream report;
    for (const auto& [group, members] : missing) {
        const auto reason = pending.find(group);
        EXPECT_NE(reason, pending.end()) << group << " is missing " << members.front();
        report << group << " (" << (reason == pending.end() ? "?" : reason->second) << "):";
        for (std::string_view name : members) report << ' ' << name;
        report << '\n';
    }
    ::testing::Test::RecordProperty(what, report.str());
    std::cout << what << " not yet on the view model, by group:\n" << report.str();
}

// The names of one kind a root view model serves, in registration order:
// the table properties (stored, with a setter) of the root and its features,
// or their commands.
inline std::vector<const BoundName*> TableProperties(const BindingRegistry& registry) {
    std::vector<const BoundName*> found;
    for (const BoundName& name : registry.Names())
        if (name.Kind == BindingKind::Stored && name.Store) found.push_back(&name);
    return found;
}
inline std::vector<const BoundName*> Commands(const BindingRegistry& registry) {
    std::vector<const BoundName*> found;
    for (const BoundName& name : registry.Names())
        if (name.Kind == BindingKind::Command) found.push_back(&name);
    return found;
}

}  // namespace zamo::test
