#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/ImageSaveOptions.h"
#include "io/conversion/ConversionResult.h"
#include "io/svg/SvgExportProfile.h"
#include "shell/engine/EngineEditFamily.h"

namespace zamo {

// EngineService's opening and saving of the document, and the records of a
// document the user starts or gets back (FileEdits.cpp).
class FileEdits : public EngineEditFamily<FileEdits> {
public:
    // ---- Opening ----
    // Each replaces the document wholesale, chosen by the extension
    // (native, KRA, PSD, SVG, else a raster image); the one who opens
    // composites the result. A failed open changes nothing.

    // A PSD's linked smart object from outside the file's folder is read only
    // when approve allows it, for this open alone.
    void OpenFile(const std::filesystem::path& path, const std::function<bool(const std::filesystem::path&)>& approve);
    // An in-memory file; the name gives its extension.
    void OpenBytes(std::span<const uint8_t> data, const std::string& fileName);
    void OpenEncrypted(const std::filesystem::path& path, std::string_view password);
    // After a flat image whose file ended early: the rows decoded in full.
    std::optional<int32_t> OpenedRowsDecoded() const;
    // The document was read from a file (or its bytes), not made new.
    bool DocumentReadFromFile() const;

    // ---- A new or recovered document ----
    // The new-document dialog's choices: the name (a blank one keeps the
    // engine's), the resolution and an artboard over the canvas; the document
    // starts without unsaved changes. A refresh and one Changed.
    void SetUpNewDocument(std::string name, float resolutionPpi, bool withArtboard);
    // A recovered draft: its name (when given), and unsaved, as it is not on
    // disk yet. A refresh and one Changed.
    void MarkRecovered(std::optional<std::string> name);
    // No history, no refresh, no Changed.
    void SetDocumentName(std::string name);

    // ---- Saving ----
    // Writes the whole document by the extension (without its dot): native,
    // PSD and KRA exports (which clear the unsaved mark only when nothing is
    // lost), SVG with the profile, or a flat format with the options.
    // Atomic: a failure leaves the file and the unsaved mark as they were.
    // The presentation does not change.
    void SaveDocument(const std::string& path, const std::string& extension, const ImageSaveOptions* options,
                      SvgExportProfile profile);
    // The flattened picture in a flat format as a save writes it, camera
    // data and all, for a copy: the unsaved mark stays as it is.
    std::vector<uint8_t> EncodeFlatCopy(const std::string& format);
    // The unsaved mark and the step of the history the document's file
    // holds: a copy saved elsewhere puts them back as they were.
    struct SavedMarks {
        bool Modified = false;
        bool ChangedOutsideHistory = false;
        std::optional<int32_t> Node;
    };
    SavedMarks CurrentSavedMarks() const;
    void RestoreSavedMarks(const SavedMarks& marks);
    // What a single-layer save to the path with these options loses (the
    // file's transparency and other pictures too), and what a save in the
    // format owning the path's extension would lose.
    std::vector<std::string> GetFlatSaveLosses(const std::string& path, const ImageSaveOptions* options);
    // Whether a flat save can write the file at the path (EngineFiles::WritesFlat).
    bool WritesFlat(const std::string& path) const;
    // What flattening the document into one layer loses, whatever the file.
    bool FlatteningLosesSomething() const;
    ConversionResult PreviewConversionLosses(std::string_view path) const;
    // What an SVG file of the document leaves out.
    std::vector<ConversionLoss> GetSvgSaveLosses() const;
    // The document's SVG markup as an SVG export writes it.
    std::string BuildSvgMarkup(SvgExportProfile profile);

protected:
    FileEdits() = default;
};

}  // namespace zamo
