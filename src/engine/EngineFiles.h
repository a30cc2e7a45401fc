#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/FormatServices.h"
#include "engine/LayerImportNote.h"
#include "io/FilePictures.h"
#include "io/ImageSaveOptions.h"
#include "io/conversion/ConversionResult.h"
#include "io/psd/PsdLinkedFiles.h"
#include "io/svg/SvgExportProfile.h"

namespace zamo {

class Engine;
struct KraImportResult;
class Layer;
struct PsdImportResult;

// The files of one engine: opens and imports that replace the document with
// what a reader returned, saves, exports and encodes of the whole document,
// what a save in another format would lose, and the notes an open leaves.
// It holds the exchange codecs and format plugins these use
// (EngineFiles.Open.cpp, EngineFiles.Save.cpp, EngineFiles.SaveLosses.cpp).
class EngineFiles {
public:
    explicit EngineFiles(Engine& engine) : engine_(engine) {}
    EngineFiles(const EngineFiles&) = delete;
    EngineFiles& operator=(const EngineFiles&) = delete;

    // Each open replaces the document wholesale with what a reader returned:
    // the history, the stroke-history queue, a live stroke, the tile mirror
    // and the generations start anew and Modified is cleared. The reader runs
    // first, so an open that fails changes nothing at all.

    // A flat image: decoded by the format plugin owning the extension, else
    // by the built-in codecs (the bytes overload never asks plugins). One
    // raster layer named after the file; "document_opened".
    void OpenImage(const std::filesystem::path& path);
    void OpenImage(std::span<const uint8_t> bytes, std::string_view fileName);
    // A password-encrypted flat image.
    void LoadEncrypted(const std::filesystem::path& path, std::string_view password);
    // After a flat image whose file ended early was opened: how many of its
    // rows were decoded in full (its layer carries the same as an import
    // note). None after any other open or a new document.
    std::optional<int32_t> OpenedRowsDecoded() const { return openedRowsDecoded_; }
    // The document was read from a file (or file bytes), not made new.
    bool DocumentReadFromFile() const { return documentReadFromFile_; }
    // After a flat image was opened from a file of several pictures (an
    // animation, an icon of several sizes, a TIFF of several pages): the
    // file and what it held. None after any other open, a new document, and
    // once a save over that file has replaced its pictures.
    struct OpenedPictures {
        std::filesystem::path File;
        FilePictures Pictures;
    };
    const std::optional<OpenedPictures>& OpenedFilePictures() const { return openedPictures_; }
    // A native file: everything it stores, the default "Artboard" when it
    // has none.
    void LoadNative(const std::filesystem::path& path);
    void LoadNative(std::span<const uint8_t> fileBytes);
    // PSD/PSB and KRA through the installed exchange codecs
    // (NotSupportedError while there is none). A file without layers
    // changes nothing.
    void ImportPsd(const std::filesystem::path& path);
    void ImportPsd(std::span<const uint8_t> bytes);
    // Asked before a PSD file's linked smart object is read from outside the
    // file's folder (the user's answer); without one such files are not read.
    void SetLinkedFileApproval(psd::LinkedFileApproval approve) { linkedFileApproval_ = std::move(approve); }
    void ImportKra(const std::filesystem::path& path);
    void ImportKra(std::span<const uint8_t> bytes);

    // Every save writes the file atomically: a save that fails leaves the
    // previous file and the Modified flag as they were. Modified is cleared
    // only by a save that keeps everything: a native one, a flat one for
    // which GetFlatSaveLosses is empty, or an SVG one for which
    // GetSvgSaveLosses is.

    // The flattened canvas in a flat format (format: the extension without
    // its dot), through the plugin owning the path's extension or the
    // built-in encoders; "document_saved".
    void SaveAs(const std::filesystem::path& path, std::string_view format, const ImageSaveOptions* options);
    void SaveNative(const std::filesystem::path& path);
    // Exports leave the stroke-history queue and Modified alone.
    void ExportPsd(const std::filesystem::path& path);
    void ExportKra(const std::filesystem::path& path);
    // The whole document encoded by extension (a leading dot optional, case
    // ignored): native, PSD/PSB, KRA, SVG/SVGZ or a flat format. fileName
    // names the document inside containers and is reported in
    // "document_saved".
    std::vector<uint8_t> EncodeDocumentAsBytes(std::string_view extension, std::optional<std::string> fileName,
                                               SvgExportProfile profile, const ImageSaveOptions* options);
    // The flattened canvas in a flat format (format: the extension without
    // its dot) by the built-in encoders, carrying what a save carries from
    // the flat file the document was opened from: a copy, which leaves the
    // unsaved mark alone and announces nothing.
    std::vector<uint8_t> EncodeFlatCopy(std::string_view format, const ImageSaveOptions* options);
    // What a single-layer save loses, as English warnings: what the
    // document holds that a flat file has no place for.
    std::vector<std::string> GetFlatSaveLosses() const;
    // The same for a save to the file at the path (a flat format, by its
    // extension) with these options, and after it what that file loses: the
    // transparency of a format without alpha, which is filled with white,
    // and the other pictures of a file of several frames, sizes or pages
    // that the save replaces with the one shown. A file this document was
    // opened from is known by what the open found; any other is read.
    std::vector<std::string> GetFlatSaveLosses(const std::filesystem::path& path, const ImageSaveOptions* options);
    // Whether a flat save can write the file at the path: a format plugin
    // owns it, or a raster codec writes its extension.
    bool WritesFlat(const std::filesystem::path& path) const;
    // What an SVG file of the document leaves out: what SvgExportLosses
    // names of the layers, then the guides, the paths and the slices.
    std::vector<ConversionLoss> GetSvgSaveLosses() const;
    // What saving in the format owning the path's extension would lose;
    // NotSupportedError for an extension no writer owns or a planned format.
    ConversionResult PreviewConversionLosses(std::string_view path) const;

    // The notes the layers carry, bottom to top, then the document's own.
    void RebuildImportNotes(std::span<const std::string> documentNotes);
    const std::vector<LayerImportNote>& GetImportNotes() const { return importNotes_; }
    bool HasImportNotes() const { return !importNotes_.empty(); }
    // What every replacement of the document ends with: the rows of the
    // last flat open forgotten, the new document's notes gathered and
    // whether a file gave it.
    void AfterDocumentReplaced(std::span<const std::string> documentNotes, bool readFromFile);

    // The exchange codecs and format plugins opens, saves and encodes use;
    // the process-wide ones by default.
    void SetFormatServices(FormatServices formats) { formats_ = std::move(formats); }
    const FormatServices& GetFormatServices() const { return formats_; }

private:
    // The one raster layer of a flat image becomes the whole document; the
    // selection stays.
    void InstallFlatImage(std::shared_ptr<Layer> layer, std::optional<int32_t> rowsDecoded);
    // What the open of a flat image from that file (or bytes named so) found
    // of its pictures; none for a file of one.
    void KeepOpenedPictures(const std::filesystem::path& file, std::optional<FilePictures> pictures);
    // The pictures a save to the path replaces: what the open found of the
    // file this document came from, else what the file there holds.
    std::optional<FilePictures> PicturesReplacedAt(const std::filesystem::path& path) const;
    // After a flat save to the path: the file the document was opened from,
    // when that is the one written, now holds the one picture saved.
    void ForgetPicturesReplacedAt(const std::filesystem::path& path);
    // A flat file's bytes with the camera data, records and colour profile
    // of the flat file the document was opened from (the pixels written are
    // upright as shown, so the orientation carried is "as stored"), or with
    // the colour profile a layered file the document came from embedded.
    std::vector<uint8_t> WithOpenedFileMetadata(std::vector<uint8_t> bytes, std::string_view format) const;
    void InstallPsd(PsdImportResult psd);
    void InstallKra(KraImportResult kra);

    Engine& engine_;
    std::vector<LayerImportNote> importNotes_;
    std::optional<int32_t> openedRowsDecoded_;
    bool documentReadFromFile_ = false;
    std::optional<OpenedPictures> openedPictures_;
    // The flat file the document was opened from: its camera data, records
    // and colour profile go into the flat files saved from it.
    std::optional<std::filesystem::path> openedFlatFile_;
    FormatServices formats_;
    psd::LinkedFileApproval linkedFileApproval_;
};

}  // namespace zamo
