#pragma once

// A dialog's Reset: the named properties of a property table back at the
// defaults the table gives them, each through its setter, so that the hooks
// run and the views follow as for any other change.

#include <algorithm>
#include <initializer_list>
#include <string_view>

#define ZAMO_PROPERTY_RESET(Type, Name, Default, Hook, AfterChanged) \
    if (std::find(names.begin(), names.end(), std::string_view(#Name)) != names.end()) Set##Name(Default);

// Inside the class body, after the table: ResetProperties({"A", "B"}).
#define ZAMO_PROPERTY_DEFAULTS(TABLE) \
    void ResetProperties(std::initializer_list<std::string_view> names) { TABLE(ZAMO_PROPERTY_RESET) }
