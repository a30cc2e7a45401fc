#pragma once

#include "document/DocumentFormatKind.h"

namespace zamo {

// What a document format kind keeps of a layered document.
struct ConversionCapabilities {
    // The layer stack is stored.
    bool KeepsLayers = false;
    bool KeepsLayerStyles = false;
    // Photoshop-only state and the PSD round-trip payload are stored.
    bool KeepsPhotoshopData = false;
    // Unrecognised adjustment payloads are stored.
    bool KeepsRawAdjustments = false;
    bool KeepsColorLabels = false;
    // The control points of adjustment curves are stored (the native format
    // keeps them although it drops other Photoshop-only state).
    bool KeepsAdjustmentCurvePoints = false;
    // Of a layered format: fill opacity is stored apart from opacity.
    bool KeepsFillOpacity = false;
    // Of a layered format: every adjustment kind stays an adjustment.
    bool KeepsEveryAdjustmentKind = false;
    // Of a layered format: vector layers stay shapes, and of those every
    // shape kind.
    bool KeepsVectorLayers = false;
    bool KeepsEveryShapeKind = false;
    // Of a layered format: every Smart Object stays one, with its source and
    // placement (a PSD file keeps only those it was opened with).
    bool KeepsPlacedGraphics = false;

    // The capabilities of a kind; an ArgumentOutOfRangeError for "format"
    // ("Unknown document format") outside the declared kinds.
    static ConversionCapabilities For(DocumentFormatKind kind);

    friend bool operator==(const ConversionCapabilities&, const ConversionCapabilities&) = default;
};

}  // namespace zamo
