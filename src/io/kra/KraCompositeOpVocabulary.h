#pragma once

#include <string>
#include <string_view>

#include "document/BlendMode.h"

namespace zamo::kra::KraCompositeOpVocabulary {

// The blend mode of a composite-op identifier (compared ignoring case, after
// trimming). True for an exact equivalent (and for an empty identifier,
// which is Normal); false with a close substitute ("add", "inverse_subtract")
// or with Normal for a known identifier without equivalent or an unknown one.
bool TryResolve(std::string_view identifier, BlendMode& mode);

// A substitution key or one of the format's identifiers without equivalent.
bool IsKnownRegistryOpOutsideVocabulary(std::string_view identifier);

// The identifier written for a blend mode; "normal" outside the table.
std::string KritaIdForOrNormal(BlendMode mode);

}  // namespace zamo::kra::KraCompositeOpVocabulary
