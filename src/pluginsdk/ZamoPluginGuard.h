// For plugins written in C++: runs a body so that no exception leaves the
// module. A zamo_plugin::UserError becomes ZAMO_ERR_USER with its message
// unchanged; any other exception ZAMO_ERR_INTERNAL.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

#include "pluginsdk/ZamoPlugin.h"

namespace zamo_plugin {

class UserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class Body>
ZamoStatus Guard(const ZamoHostApi* host, ZamoCall* call, Body&& body) noexcept {
    auto report = [&](const char* message) {
        if (host && host->set_error) host->set_error(call, message, std::char_traits<char>::length(message));
    };
    try {
        body();
        return ZAMO_OK;
    } catch (const UserError& e) {
        report(e.what());
        return ZAMO_ERR_USER;
    } catch (const std::exception& e) {
        report(e.what());
        return ZAMO_ERR_INTERNAL;
    } catch (...) {
        report("unknown error");
        return ZAMO_ERR_INTERNAL;
    }
}

}  // namespace zamo_plugin
