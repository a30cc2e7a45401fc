#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/ImportLossImpact.h"

// The vocabulary of the KRA importer's notes ("kra.<what>:<detail>").
namespace zamo::KraImportNotes {

std::string Describe(std::string_view note);
ImportLossImpact Impact(std::string_view note);
std::optional<std::string> ShortLabel(std::string_view note);

}  // namespace zamo::KraImportNotes
