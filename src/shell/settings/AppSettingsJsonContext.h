#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/settings/AppPreferencesData.h"
#include "shell/settings/LayoutSettingsData.h"
#include "shell/settings/RecoveryDraftMetadata.h"
#include "shell/settings/SaveSettingsData.h"
#include "shell/settings/SettingsData.h"
#include "shell/settings/WindowPlacementData.h"

namespace zamo {

// The one JSON contract of the settings records (and the recovery draft
// metadata).
//
// Writing: indented by two spaces, "\n" between lines, ": " after keys, no
// line end after the document, "{}" and "[]" when empty; every member in
// record order, null ones included; maps in insertion order; integers in
// decimal and doubles in their shortest round-trip form (280, 0.5); strings
// with the standard escapes, and everything outside printable ASCII and the
// HTML-sensitive characters as \uXXXX. A NaN or infinite double cannot be
// written (ArgumentError): the storages sanitise first.
//
// Reading: the document must be an object, or the literal null (no record).
// A new record starts at its defaults; each member whose key is a member name
// (exactly, case-sensitive) sets it, a later duplicate winning; other keys
// are skipped whatever their value. Values must have the member's JSON type:
// a number for a number (not a number in a string), true or false for a
// boolean, a plain integer within range for an integer and for
// StrokePreviewMode (not its name), an ISO 8601 string for a time; null only
// for strings, lists, maps and nullable numbers. Comments, trailing commas
// and nesting deeper than 64 levels are refused. Any refusal throws a
// JsonError (with the path and position of the value), so no half-read
// record is ever returned.
namespace AppSettingsJsonContext {

std::string Serialize(const AppPreferencesData& record);
std::string Serialize(const SettingsData& record);
std::string Serialize(const LayoutSettingsData& record);
// The save settings and window placement files follow the same conventions.
std::string Serialize(const SaveSettingsData& record);
std::string Serialize(const WindowPlacementData& record);
// TimeAgoText is written after ByteCount; it is ignored when reading.
std::string Serialize(const RecoveryDraftMetadata& record, std::string_view timeAgoText);

// Defined for AppPreferencesData, SettingsData, LayoutSettingsData,
// RecoveryDraftMetadata, SaveSettingsData and WindowPlacementData.
template <typename Record>
std::optional<Record> Deserialize(std::string_view json);

}  // namespace AppSettingsJsonContext
}  // namespace zamo
