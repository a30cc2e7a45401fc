#pragma once

#include <optional>

#include "core/Json.h"
#include "core/JsonWriter.h"
#include "document/ArtboardFrame.h"
#include "document/BlendIfRanges.h"
#include "document/DocumentPaths.h"
#include "document/DocumentSlices.h"
#include "document/PlacedGraphicPlacement.h"
#include "io/native/NativeJsonForms.h"

// Records that native files carry beyond the original key set, so that a
// save keeps everything a document holds: document paths and slices, a
// layer's placed-graphic placement, its blend-if ranges and a group's
// artboard frame. Readers that do
// not know their keys skip them. Stored forms, keys in the snake case of the
// member names, absent keys giving zero values.
namespace zamo::NativeJson {

void WritePaths(JsonWriter& w, const DocumentPaths& paths);
std::optional<DocumentPaths> ReadPaths(const JsonValue& v, const JsonPath& path);

void WriteSlices(JsonWriter& w, const DocumentSlices& slices);
std::optional<DocumentSlices> ReadSlices(const JsonValue& v, const JsonPath& path);

void WritePlacement(JsonWriter& w, const PlacedGraphicPlacement& placement);
std::optional<PlacedGraphicPlacement> ReadPlacement(const JsonValue& v, const JsonPath& path);

void WriteBlendIf(JsonWriter& w, const BlendIfRanges& ranges);
std::optional<BlendIfRanges> ReadBlendIf(const JsonValue& v, const JsonPath& path);

void WriteArtboardFrame(JsonWriter& w, const ArtboardFrame& frame);
std::optional<ArtboardFrame> ReadArtboardFrame(const JsonValue& v, const JsonPath& path);

}  // namespace zamo::NativeJson
