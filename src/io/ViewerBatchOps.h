#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/Files.h"
#include "io/BatchProgress.h"
#include "io/RgbaImage.h"

// The image viewer's batch rename and batch edit/convert jobs and the
// in-place colour adjustments they use. Jobs never stop at one bad file and
// never replace a file they were not asked to replace.
namespace zamo::ViewerBatchOps {

struct RenamePattern {
    std::string Prefix;
    std::string Suffix;
    std::string Find;
    std::string Replace;
    int32_t NumberingStart = 1;
    int32_t NumberingDigits = 3;
    int32_t CaseMode = 0;  // 0 keep, 1 lower, 2 upper, 3 title
    bool Numbering = false;
    bool DateStamp = false;
};

struct BatchTransformConfig {
    std::string EncryptionPassword;
    std::string BackupSubfolderName = "_backup";
    double Gamma = 1.0;
    uint32_t ResizeWidth = 1920;
    uint32_t ResizeHeight = 1080;
    int32_t ResizePercent = 100;
    int32_t ResizeMode = 0;  // 0 fit inside, 1 fill and centre-crop, 2 stretch
    int32_t RotateFlip = 0;  // 0 none, 1 cw, 2 ccw, 3 180, 4 flip h, 5 flip v
    int32_t CropMode = 0;    // 0 none, 1 1:1, 2 4:3, 3 3:2, 4 16:9, 5 9:16
    int32_t Brightness = 0;
    int32_t Contrast = 0;
    int32_t Saturation = 0;
    int32_t Temperature = 0;
    int32_t OutputFormat = 0;
    int32_t JpegQuality = 92;
    bool EnableResize = false;
    bool KeepAspect = true;
    bool PreventUpscale = true;
    bool AutoContrast = false;
    bool AutoTone = false;
    bool AutoColor = false;
    bool Grayscale = false;
    bool Sepia = false;
    bool Denoise = false;
    bool Sharpen = false;
    bool BackupOriginals = true;
    bool OverwriteExisting = false;
};

struct BatchOperationResult {
    int32_t Total = 0;
    int32_t Succeeded = 0;
    int32_t Failed = 0;
    // "<file name>: <reason>"; a file that ended early gives its keyed note
    // (FileReadNotes::ImageEndedEarly), for the view to word.
    std::vector<std::string> Failures;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> Renamed;
};

// The new file name (no folder) for the file at `index` of the list.
std::string GenerateNewName(const std::filesystem::path& path, const RenamePattern& pattern, int32_t index);

// Both jobs look at `stop` before each file and end there when it was
// requested: the files done so far are complete, the others untouched.
// A file whose rename or output fails keeps no backup copy: the original is
// as it was. BatchTransform never writes over another file of its list, and
// ends at once, touching nothing, when the output folder is read-only and
// some file of the list would get an output there (a run whose files are all
// missing, already as asked or refused by name goes through).
//
// BatchRename moves each file with `move` (MoveWithoutOverwrite): a test
// hands in one that fails, as a process with all rights cannot make a real
// rename fail once the target name is known to be free.
using MoveFile = std::function<MoveResult(const std::filesystem::path& from, const std::filesystem::path& to)>;
BatchOperationResult BatchRename(const std::vector<std::filesystem::path>& paths, const RenamePattern& pattern,
                                 bool backup, const BatchProgress& progress = {}, std::stop_token stop = {},
                                 const MoveFile& move = MoveWithoutOverwrite);

BatchOperationResult BatchTransform(const std::vector<std::filesystem::path>& paths, const BatchTransformConfig& config,
                                    const std::filesystem::path& outputFolder, const BatchProgress& progress = {},
                                    std::stop_token stop = {});

// The output extension, with its dot, of an output format code.
std::string ResolveExtension(int32_t outputFormat, std::string_view inputExtension);
bool HasEffectiveTransform(const BatchTransformConfig& config);

RgbaImage ApplyCenteredCrop(std::span<const uint8_t> rgba, int32_t width, int32_t height, int32_t cropMode);
RgbaImage ApplyResize(std::span<const uint8_t> rgba, int32_t width, int32_t height, const BatchTransformConfig& config);

// Copies the file into `subfolder` beside it under a free name (photo.jpg,
// then photo_001.jpg, ...) and returns the copy's path. The subfolder must be
// a single relative folder name.
std::filesystem::path BackupFile(const std::filesystem::path& path, const std::string& subfolder);

// Writes through a temporary file and an atomic rename; without `overwrite`
// an existing file is never replaced ("Output file already exists: ").
// `beforeInstall` runs once the temporary file is complete, before the
// rename: a write that fails costs nothing it does.
void WriteOutputAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes, bool overwrite,
                           const std::function<void()>& beforeInstall = {});

// In-place adjustments of R, G and B; alpha is never touched.
void ApplyAutoContrast(std::span<uint8_t> rgba);
void ApplyAutoTone(std::span<uint8_t> rgba);
void ApplyAutoColorCorrection(std::span<uint8_t> rgba);
void ApplyBrightnessContrast(std::span<uint8_t> rgba, int32_t brightness, int32_t contrast);
void ApplySaturation(std::span<uint8_t> rgba, int32_t amount);
void ApplyGamma(std::span<uint8_t> rgba, double gamma);
void ApplyTemperature(std::span<uint8_t> rgba, int32_t amount);
void ApplyGrayscale(std::span<uint8_t> rgba);
void ApplySepia(std::span<uint8_t> rgba);

// Rounds half to even and clamps to 0..255 (NaN gives 0).
uint8_t ClampByte(double value);

}  // namespace zamo::ViewerBatchOps
