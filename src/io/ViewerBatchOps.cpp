/*
 * Renames lists of image files and converts them, one after another, and holds the pixel
 * adjustments that the conversion uses. BatchTransform works out the output path, loads the image,
 * applies the geometry and then the colour steps, encodes, and installs the file with backups made
 * just before. A failure inside one file is recorded in the result and the run goes on with the
 * next; a stop request is noticed between files. The names taken as inputs and those already
 * written are tracked, so one file's result does not replace another's. The colour functions
 * change the buffer in place and leave alpha alone.
 */
#include "io/ViewerBatchOps.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <set>

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "io/ImageCodecs.h"
#include "io/ImageEncryption.h"
#include "io/ImageMetadataCarry.h"
#include "io/ImageSaveOptions.h"
#include "io/IoFacade.h"
#include "io/RgbaImageOps.h"

namespace zamo::ViewerBatchOps {
namespace fs = std::filesystem;
namespace {

// The local calendar date as eight digits, such as 20240131. localtime_r fills the caller's own
// struct, so no static buffer is shared between threads.
std::string Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

std::string ExtensionWithoutDot(const fs::path& path) {
    std::string ext = path.extension().string();
    // The empty case is split off because substr(1) on an empty string throws.
    return ext.empty() ? ext : ext.substr(1);
}

// A lexically absolute form for comparing two paths ordinally.
std::string FullPath(const fs::path& path) { return fs::absolute(path).lexically_normal().string(); }

// Accepts a name that stays inside the folder it is joined to: a separator, "." or ".." would lead
// elsewhere, and a zero byte would cut the name short in system calls.
bool IsBareFileName(const std::string& name) {
    return !IsNullOrWhiteSpace(name) && name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
           name != "." && name != "..";
}

// Counts the failure and keeps its text together, so Failed matches the number of entries in
// Failures.
void Record(BatchOperationResult& result, const std::string& name, const std::string& reason) {
    ++result.Failed;
    result.Failures.push_back(name + ": " + reason);
}

// A size computed in double, rounded half to even; too large for the
// image's 32-bit sizes is an overflow.
int32_t ScaledSize(double scale, int32_t size) {
    // 0.5 of 5 pixels is 2.5 and becomes 2, while 0.5 of 7 is 3.5 and becomes 4.
    const double v = RoundHalfEven(scale * size);
    if (v > static_cast<double>(std::numeric_limits<int32_t>::max())) throw OverflowError();
    // A thin image scaled far down would round to 0 pixels; one pixel is the least an image can
    // have here.
    return std::max(1, SaturatingCast<int32_t>(v));
}

RgbaImage Copy(std::span<const uint8_t> rgba, int32_t w, int32_t h) {
    return RgbaImage{std::vector<uint8_t>(rgba.begin(), rgba.end()), w, h};
}

// The weights add up to 1000, so the result stays within 0 to 255 and white gives exactly 255. The
// division drops the fraction.
int32_t Luma(const uint8_t* p) { return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000; }

template <typename Fn>
void ForEachPixel(std::span<uint8_t> rgba, Fn fn) {
    // The bound i + 3 leaves out an incomplete pixel at the end of the buffer.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) fn(rgba.data() + i);
}

// The backup copies made for one file, taken back when the file's own
// change does not happen: a backup of an untouched original is litter.
class FileBackups {
public:
    explicit FileBackups(std::string subfolder) : subfolder_(std::move(subfolder)) {}
    void Copy(const fs::path& file) {
        const fs::path folder = file.parent_path() / subfolder_;
        // Noted before BackupFile creates the folder, since afterwards a new folder could not be
        // told from one the user already had. It is noted even if the copy then fails, so TakeBack
        // can clear it away.
        if (!fs::exists(folder)) made_.push_back(folder);
        copies_.push_back(BackupFile(file, subfolder_));
    }
    // Runs while another exception is being handled, so errors from the removals are dropped
    // rather than thrown. Copies go before folders, because a folder that still holds a file
    // cannot be removed. Clearing the lists makes a second call harmless.
    void TakeBack() noexcept {
        std::error_code ignored;
        for (const fs::path& copy : copies_) fs::remove(copy, ignored);
        for (const fs::path& folder : made_) fs::remove(folder, ignored);  // only when left empty
        copies_.clear();
        made_.clear();
    }

private:
    std::string subfolder_;
    std::vector<fs::path> copies_;
    std::vector<fs::path> made_;
};

// The one place that decides an output's path; the folder check and the real run both use it and
// so agree. With PNG chosen, photo.JPG gives photo.png in the output folder.
fs::path OutputOf(const fs::path& path, const BatchTransformConfig& config, const fs::path& outputFolder) {
    const std::string extension = ResolveExtension(config.OutputFormat, path.extension().string());
    // A camera's photo.JPG kept as JPEG in its own folder is that file: a
    // lower-cased photo.jpg beside it would be a copy nobody asked for, left
    // by a run with nothing to do and missed by an edit meant for the photo.
    if (EqualsIgnoreCase(extension, path.extension().string()) &&
        FullPath(outputFolder / path.filename()) == FullPath(path))
        return outputFolder / path.filename();
    return outputFolder / (path.stem().string() + extension);
}

// Why the output of one input may not be written, known from names alone.
// `written` holds the outputs this run wrote: a second input mapping to the
// same name is refused even when overwriting is allowed, so no file's result
// is lost. `inputs` are the run's inputs: an output landing on another one
// (photo.jpg converted to PNG beside photo.png) would take it before its turn.
std::optional<std::string> OutputRefusal(const fs::path& output, bool sameFile, const BatchTransformConfig& config,
                                         const std::set<std::string>& inputs, const std::set<std::string>& written) {
    // Compared in the same normalised form that the two sets hold; a differently spelled path to
    // the same file would otherwise slip past.
    const std::string key = FullPath(output);
    const bool exists = fs::exists(output);
    // An original edited in place is replaced only when a copy of it is kept
    // or replacing was asked for: with neither, it would be gone without the
    // user having said so.
    const bool mayReplace = config.OverwriteExisting || (sameFile && config.BackupOriginals);
    if ((exists && !mayReplace) || written.count(key)) return "Output file already exists: " + output.string();
    if (!sameFile && inputs.count(key)) return "Output would replace another selected file: " + output.string();
    // The rename that installs an output would replace a file whatever its
    // mode: one the user made read-only is left as it is, without a backup.
    if (exists && IsReadOnlyFile(output)) return output.string() + " is read-only, so it was not replaced";
    return std::nullopt;
}

// Format 11 is the encrypted output. The check is shared, so the look ahead in WritesIntoFolder
// and the encoding step treat a blank password alike.
bool LacksPassword(const BatchTransformConfig& config) {
    return config.OutputFormat == 11 && IsNullOrWhiteSpace(config.EncryptionPassword);
}

// Whether some input of the run gets an output written into the folder:
// missing inputs, inputs already as asked, outputs refused by name and an
// encrypted output without a password write nothing there.
bool WritesIntoFolder(const std::vector<fs::path>& paths, const BatchTransformConfig& config,
                      const fs::path& outputFolder, const std::set<std::string>& inputs) {
    if (LacksPassword(config)) return false;
    return std::any_of(paths.begin(), paths.end(), [&](const fs::path& path) {
        if (!fs::exists(path)) return false;
        const fs::path output = OutputOf(path, config, outputFolder);
        const bool sameFile = FullPath(path) == FullPath(output);
        // Such a file counts as done in BatchTransform without being written.
        if (sameFile && !HasEffectiveTransform(config)) return false;
        // Before the first writer nothing was written, so no earlier output
        // can refuse this one.
        return !OutputRefusal(output, sameFile, config, inputs, {});
    });
}

}  // namespace

uint8_t ClampByte(double value) { return RoundToByte(value); }

// Builds the name in a fixed order: replace, change case, prefix, suffix, date, number. The case
// mode therefore leaves the prefix and suffix as typed. IMG_1.jpg with lower case, prefix "trip-",
// numbering from 5 with 3 digits and index 2 becomes trip-img_1_007.jpg. The extension is added
// back unchanged.
std::string GenerateNewName(const fs::path& path, const RenamePattern& pattern, int32_t index) {
    std::string name = path.stem().string();
    if (!pattern.Find.empty()) name = ReplaceIgnoreCase(name, pattern.Find, pattern.Replace);
    switch (pattern.CaseMode) {
        case 1: name = ToLowerInvariant(name); break;
        case 2: name = ToUpperInvariant(name); break;
        // Lowered first, so the original mix of capitals has no influence on the title form.
        case 3: name = ToTitleCaseInvariant(ToLowerInvariant(name)); break;
        default: break;
    }
    if (!pattern.Prefix.empty()) name = pattern.Prefix + name;
    if (!pattern.Suffix.empty()) name += pattern.Suffix;
    if (pattern.DateStamp) name += "_" + Today();
    if (pattern.Numbering) {
        // Added in 64 bits, so a start near the 32-bit limit does not overflow.
        std::string number = std::to_string(int64_t{index} + pattern.NumberingStart);
        if (pattern.NumberingDigits >= 2 && static_cast<int32_t>(number.size()) < pattern.NumberingDigits) {
            const bool negative = number[0] == '-';
            // Zeros go after a minus sign, and the sign counts towards the width: -5 with 3 digits
            // becomes -05.
            number.insert(negative ? 1 : 0, static_cast<size_t>(pattern.NumberingDigits) - number.size(), '0');
        }
        name += "_" + number;
    }
    return name + path.extension().string();
}

// Handles the files in list order and leaves the move itself to the function passed in. The
// position in the list is the number's index, so a file that fails leaves a gap in the numbering
// rather than shifting the later ones.
BatchOperationResult BatchRename(const std::vector<fs::path>& paths, const RenamePattern& pattern, bool backup,
                                 const BatchProgress& progress, std::stop_token stop, const MoveFile& move) {
    BatchOperationResult result;
    result.Total = static_cast<int32_t>(paths.size());
    // A stop takes effect before the next file. Total still names the full list, so Succeeded plus
    // Failed can then be smaller.
    for (size_t i = 0; i < paths.size() && !stop.stop_requested(); ++i) {
        const fs::path& path = paths[i];
        const std::string name = path.filename().string();
        try {
            if (!fs::exists(path)) {
                Record(result, name, "File does not exist.");
            } else {
                const std::string newName = GenerateNewName(path, pattern, static_cast<int32_t>(i));
                // Tested after the pattern is applied, because the replacement text, prefix or
                // suffix may bring in a slash.
                if (!IsBareFileName(newName))
                    throw ArgumentError("Rename patterns must produce a filename without directory separators.",
                                        "pattern");
                const fs::path target = path.parent_path() / newName;
                const std::string alreadyExists = "Target filename '" + newName + "' already exists.";
                // A name the pattern does not change is a success without a move, a backup or an
                // entry in Renamed. This must come before the existence test, which would find the
                // file itself.
                if (FullPath(path) == FullPath(target)) {
                    ++result.Succeeded;
                } else if (fs::exists(target)) {
                    Record(result, name, alreadyExists);
                } else {
                    FileBackups backups("_backup");
                    try {
                        // Copied before the move, since afterwards the old path no longer holds
                        // the file.
                        if (backup) backups.Copy(path);
                        // The target can appear between the test above and the move, so the move's
                        // own answer is checked too, and the backup is then withdrawn.
                        if (move(path, target) == MoveResult::TargetExists) {
                            backups.TakeBack();
                            Record(result, name, alreadyExists);
                        } else {
                            ++result.Succeeded;
                            // Holds old and new path of files that really moved, in the order they
                            // were moved.
                            result.Renamed.emplace_back(path, target);
                        }
                    } catch (...) {
                        // Withdraws the backup, then passes the error on to the outer handler,
                        // which records it under the old name.
                        backups.TakeBack();
                        throw;
                    }
                }
            }
        } catch (const std::exception& e) {
            Record(result, name, e.what());
        }
        // Called after every file handled, failed ones included. It stands outside the try block,
        // so an exception from the callback ends the run.
        if (progress) progress(static_cast<int32_t>(i + 1), result.Total, name);
    }
    return result;
}

// Gives the extension with its dot. Format 0 and unknown numbers keep the input's own,
// lower-cased: "JPG" becomes ".jpg", and an input without an extension becomes ".png".
std::string ResolveExtension(int32_t outputFormat, std::string_view inputExtension) {
    switch (outputFormat) {
        case 1: return ".png";
        case 2: return ".jpg";
        case 3: return ".webp";
        case 4: return ".bmp";
        case 5: return ".tiff";
        case 6: return ".gif";
        case 7: return ".tga";
        case 8: return ".qoi";
        case 9: return ".ppm";
        case 10: return ".ico";
        case 11: return ".durv-enc";
        default: break;
    }
    std::string ext(inputExtension);
    if (ext.empty() || ext == ".") return ".png";
    if (ext[0] != '.') ext.insert(ext.begin(), '.');
    return ToLowerInvariant(ext);
}

// Judges by the settings, not the image: a chosen output format counts even when the file already
// has it, and so does a resize that would change nothing. The gamma tolerance must match the one
// in BatchTransform, or a file could be rewritten without a change or skipped despite one.
bool HasEffectiveTransform(const BatchTransformConfig& c) {
    return c.EnableResize || c.RotateFlip != 0 || c.CropMode != 0 || c.AutoContrast || c.AutoTone || c.AutoColor ||
           c.Grayscale || c.Sepia || c.Denoise || c.Sharpen || c.Brightness != 0 || c.Contrast != 0 ||
           c.Saturation != 0 || c.Temperature != 0 || std::fabs(c.Gamma - 1.0) > 0.0001 || c.OutputFormat != 0;
}

// Cuts the largest centred rectangle with the wanted ratio of width to height. Mode 1 and unknown
// modes use a square.
RgbaImage ApplyCenteredCrop(std::span<const uint8_t> rgba, int32_t w, int32_t h, int32_t mode) {
    if (mode == 0) return Copy(rgba, w, h);
    double ratio = 1.0;
    switch (mode) {
        case 2: ratio = 4.0 / 3.0; break;
        case 3: ratio = 1.5; break;
        case 4: ratio = 16.0 / 9.0; break;
        case 5: ratio = 0.5625; break;
        default: break;
    }
    int32_t nw = w, nh = h;
    // An image wider than the ratio loses columns, any other loses rows. 1920 x 1080 cut to a
    // square keeps 1080 columns starting at 420.
    if (ratio < static_cast<double>(w) / h)
        nw = std::max(1, SaturatingCast<int32_t>(RoundHalfEven(ratio * h)));
    else
        nh = std::max(1, SaturatingCast<int32_t>(RoundHalfEven(w / ratio)));
    return RgbaImageOps::Crop(rgba, w, h, (w - nw) / 2, (h - nh) / 2, nw, nh);
}

RgbaImage ApplyResize(std::span<const uint8_t> rgba, int32_t w, int32_t h, const BatchTransformConfig& config) {
    const uint32_t tw = config.ResizeWidth, th = config.ResizeHeight;
    // A target box needs both sides; with either one at 0 the percentage below decides.
    if (tw != 0 && th != 0) {
        if (config.PreventUpscale && tw >= static_cast<uint32_t>(w) && th >= static_cast<uint32_t>(h))
            return Copy(rgba, w, h);
        // Without KeepAspect the mode setting is ignored and the image is stretched to the box.
        const int32_t mode = config.KeepAspect ? config.ResizeMode : 2;
        const double sx = static_cast<double>(tw) / w, sy = static_cast<double>(th) / h;
        // Checked before the narrowing casts, which would otherwise turn such a size negative.
        if (tw > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
            th > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
            throw OverflowError();
        const auto twi = static_cast<int32_t>(tw), thi = static_cast<int32_t>(th);
        if (mode == 1) {
            // The larger scale covers the whole box and the overhang is cut evenly. 400 x 200 for
            // a 100 x 100 box scales by 0.5 to 200 x 100, then loses 50 columns on each side.
            const double s = std::max(sx, sy);
            const int32_t nw = ScaledSize(s, w), nh = ScaledSize(s, h);
            RgbaImage scaled = RgbaImageOps::Resize(rgba, w, h, nw, nh);
            return RgbaImageOps::Crop(scaled.Rgba, nw, nh, (nw - twi) / 2, (nh - thi) / 2, twi, thi);
        }
        if (mode == 2) return RgbaImageOps::Resize(rgba, w, h, twi, thi);
        // The smaller scale fits the image inside the box: the same 400 x 200 image becomes 100 x
        // 50.
        double s = std::min(sx, sy);
        if (config.PreventUpscale && s > 1) s = 1;
        return RgbaImageOps::Resize(rgba, w, h, ScaledSize(s, w), ScaledSize(s, h));
    }
    // A percentage of 0 or less means no scaling is set, and 100 would change nothing.
    if (config.ResizePercent <= 0 || config.ResizePercent == 100) return Copy(rgba, w, h);
    const double s = config.ResizePercent / 100.0;
    if (config.PreventUpscale && s > 1) return Copy(rgba, w, h);
    return RgbaImageOps::Resize(rgba, w, h, ScaledSize(s, w), ScaledSize(s, h));
}

fs::path BackupFile(const fs::path& path, const std::string& subfolder) {
    // One relative folder name: no separators, no "." or "..", not absolute.
    if (!IsBareFileName(subfolder))
        throw ArgumentError("Backup subfolder must be a relative directory name.", "backupSubfolderName");
    const fs::path folder = path.parent_path() / subfolder;
    // Succeeds as well when the folder is already there.
    fs::create_directories(folder);
    const std::string stem = path.stem().string(), ext = path.extension().string();
    fs::path candidate = folder / path.filename();
    for (int64_t n = 1;; ++n) {
        // The first try uses the file's own name, then photo_001.jpg, photo_002.jpg and so on, so
        // earlier backups are kept. The copy itself also refuses an existing target, which covers
        // a file that appears just after the test.
        if (!fs::exists(candidate) && CopyWithoutOverwrite(path, candidate) == MoveResult::Moved) return candidate;
        std::string counter = std::to_string(n);
        // Padded to three digits; from 1000 on the counter simply grows longer.
        if (counter.size() < 3) counter.insert(0, 3 - counter.size(), '0');
        candidate = folder / (stem + "_" + counter + ext);
    }
}

void WriteOutputAtomically(const fs::path& path, std::span<const uint8_t> bytes, bool overwrite,
                           const std::function<void()>& beforeInstall) {
    // The hook is handed on to the file writer, which lets the caller make backups at the last
    // moment.
    const AtomicWriteOptions options{.BeforeInstall = beforeInstall};
    if (overwrite) {
        AtomicWriteFile(path, bytes, options);
        return;
    }
    // Turns the refusal into an exception, so the caller handles it like any other failed write.
    if (AtomicWriteNewFile(path, bytes, options) == MoveResult::TargetExists)
        throw ZamoException("Output file already exists: " + path.string());
}

BatchOperationResult BatchTransform(const std::vector<fs::path>& paths, const BatchTransformConfig& config,
                                    const fs::path& outputFolder, const BatchProgress& progress, std::stop_token stop) {
    // Done outside the per-file handling: a folder that cannot be created ends the run with an
    // exception instead of failing each file.
    fs::create_directories(outputFolder);
    std::set<std::string> inputs, written;
    // Gathered in full before the loop, so an early output cannot take the place of an input whose
    // turn comes later.
    for (const fs::path& path : paths) inputs.insert(FullPath(path));
    // A write there would fail for every file, or, with all rights, go where
    // the user said nothing may: stop before any backup is made. A run that
    // writes nothing there has no reason to stop.
    if (IsReadOnlyFolder(outputFolder) && WritesIntoFolder(paths, config, outputFolder, inputs))
        throw ZamoException("The output folder is read-only: " + outputFolder.string());
    BatchOperationResult result;
    result.Total = static_cast<int32_t>(paths.size());
    for (size_t i = 0; i < paths.size() && !stop.stop_requested(); ++i) {
        const fs::path& path = paths[i];
        const std::string name = path.filename().string();
        try {
            if (!fs::exists(path)) {
                Record(result, name, "File not found.");
            } else {
                const fs::path output = OutputOf(path, config, outputFolder);
                const bool sameFile = FullPath(path) == FullPath(output);
                if (sameFile && !HasEffectiveTransform(config)) {
                    ++result.Succeeded;
                } else {
                    RgbaImage img = ImageCodecs::LoadRgbaFromPath(path);
                    // Nobody sees a batch's images: a file that ended early
                    // must not become a complete-looking output. The reason is
                    // the reader's keyed note, worded where the report is shown.
                    if (img.RowsDecoded)
                        throw ZamoException(IoFacade::TruncatedImageNote(*img.RowsDecoded, img.Height));
                    // The new image is finished before it is assigned, so an operation can read
                    // from img while its replacement is being built.
                    auto apply = [&](RgbaImage next) { img = std::move(next); };
                    switch (config.RotateFlip) {
                        case 1: apply(RgbaImageOps::Rotate90Cw(img.Rgba, img.Width, img.Height)); break;
                        case 2: apply(RgbaImageOps::Rotate90Ccw(img.Rgba, img.Width, img.Height)); break;
                        case 3: apply(RgbaImageOps::Rotate180(img.Rgba, img.Width, img.Height)); break;
                        case 4: apply(RgbaImageOps::FlipHorizontal(img.Rgba, img.Width, img.Height)); break;
                        case 5: apply(RgbaImageOps::FlipVertical(img.Rgba, img.Width, img.Height)); break;
                        default: break;
                    }
                    // Cropping follows the turn and so works on the turned sides, and resizing
                    // follows the crop, so the target size applies to what is left.
                    if (config.CropMode != 0)
                        apply(ApplyCenteredCrop(img.Rgba, img.Width, img.Height, config.CropMode));
                    if (config.EnableResize) apply(ApplyResize(img.Rgba, img.Width, img.Height, config));
                    if (config.Denoise) apply(RgbaImageOps::GaussianBlur(img.Rgba, img.Width, img.Height, 0.8));
                    if (config.Sharpen) apply(RgbaImageOps::UnsharpMask(img.Rgba, img.Width, img.Height, 1.0));
                    // Colour steps come after all resampling and run in place. Their order
                    // matters, as each one measures or changes what the previous one left.
                    if (config.AutoContrast) ApplyAutoContrast(img.Rgba);
                    if (config.AutoTone) ApplyAutoTone(img.Rgba);
                    if (config.AutoColor) ApplyAutoColorCorrection(img.Rgba);
                    if (config.Brightness != 0 || config.Contrast != 0)
                        ApplyBrightnessContrast(img.Rgba, config.Brightness, config.Contrast);
                    if (config.Saturation != 0) ApplySaturation(img.Rgba, config.Saturation);
                    if (std::fabs(config.Gamma - 1.0) > 0.0001) ApplyGamma(img.Rgba, config.Gamma);
                    if (config.Temperature != 0) ApplyTemperature(img.Rgba, config.Temperature);
                    // Grayscale wins when both are set. Either comes last, so no later step can
                    // tint the result again.
                    if (config.Grayscale)
                        ApplyGrayscale(img.Rgba);
                    else if (config.Sepia)
                        ApplySepia(img.Rgba);

                    // Asked again for each file because the written set and the disk change during
                    // the run. A refusal is thrown and ends up in the failure list.
                    if (const auto refusal = OutputRefusal(output, sameFile, config, inputs, written))
                        throw ZamoException(*refusal);
                    // Taken before the write, so the hook below knows whether an older output is
                    // about to be replaced.
                    const bool exists = fs::exists(output);
                    std::vector<uint8_t> bytes;
                    if (config.OutputFormat == 11) {
                        if (LacksPassword(config))
                            throw ArgumentError("An encryption password is required for ZAMO encrypted output.",
                                                "config");
                        bytes =
                            ImageEncryption::EncryptImage(img.Rgba, static_cast<uint32_t>(img.Width),
                                                          static_cast<uint32_t>(img.Height), config.EncryptionPassword);
                    } else {
                        ImageSaveOptions options;
                        // Keeps a stray setting within the 1 to 100 scale of JPEG quality.
                        options.JpegQuality = std::clamp(config.JpegQuality, 1, 100);
                        const std::string ext = ToLowerInvariant(ExtensionWithoutDot(output));
                        bytes = ImageCodecs::EncodeByExtension(img.Rgba, img.Width, img.Height, ext, &options);
                        // Passes the final size and whether the image was turned or flipped, since
                        // values carried over from the source may no longer fit the new pixels.
                        bytes = ImageMetadataCarry::CarryOver(path, std::move(bytes), ext,
                                                              {img.Width, img.Height, config.RotateFlip != 0});
                    }
                    // The copies are made once the new file is complete, so a
                    // write that fails (a full disk) leaves none behind. An
                    // output replaced by choice is kept whether or not the
                    // originals are: the choice says it is backed up first.
                    FileBackups backups(config.BackupSubfolderName);
                    try {
                        // An in-place edit may overwrite here because OutputRefusal has already
                        // turned it down unless a backup or overwriting was chosen.
                        WriteOutputAtomically(output, bytes, sameFile || config.OverwriteExisting, [&] {
                            if (config.BackupOriginals) backups.Copy(path);
                            // The sameFile test prevents a second copy of one file when it is
                            // edited in place.
                            if (exists && !sameFile) backups.Copy(output);
                        });
                    } catch (...) {
                        backups.TakeBack();
                        throw;
                    }
                    // Entered after the write succeeded, so a failed output leaves its name free
                    // for a later input.
                    written.insert(FullPath(output));
                    ++result.Succeeded;
                }
            }
        } catch (const std::exception& e) {
            Record(result, name, e.what());
        }
        if (progress) progress(static_cast<int32_t>(i + 1), result.Total, name);
    }
    return result;
}

// Stretches all three channels by one common brightness range, found in a first pass over the
// image.
void ApplyAutoContrast(std::span<uint8_t> rgba) {
    int32_t lo = 255, hi = 0;
    ForEachPixel(rgba, [&](uint8_t* p) {
        const int32_t l = Luma(p);
        lo = std::min(lo, l);
        hi = std::max(hi, l);
    });
    // A single brightness, or an empty buffer with its untouched start values, has no range to
    // stretch and would divide by zero or less.
    if (lo >= hi) return;
    const float range = static_cast<float>(hi - lo);
    ForEachPixel(rgba, [&](uint8_t* p) {
        for (int c = 0; c < 3; ++c) {
            // With a range of 50 to 200, a value of 125 becomes 127.5 before conversion. A single
            // channel can lie outside the luma range, hence the clamp.
            const float v = static_cast<float>(p[c] - lo) / range * 255.0f;
            p[c] = ClampToByte(v);
        }
    });
}

// Unlike ApplyAutoContrast, each channel is stretched by its own range, which can shift the
// colours.
void ApplyAutoTone(std::span<uint8_t> rgba) {
    int32_t lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    ForEachPixel(rgba, [&](uint8_t* p) {
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min<int32_t>(lo[c], p[c]);
            hi[c] = std::max<int32_t>(hi[c], p[c]);
        }
    });
    ForEachPixel(rgba, [&](uint8_t* p) {
        // A channel with one single value is left as it is, which avoids a division by zero. With
        // a range of 10 to 110, 60 becomes 50 * 255 / 100 = 127.
        for (int c = 0; c < 3; ++c)
            if (hi[c] > lo[c]) p[c] = static_cast<uint8_t>((p[c] - lo[c]) * 255 / (hi[c] - lo[c]));
    });
}

// Scales each channel so that the three averages meet at their common mean. Averages of 100, 120
// and 140 have the mean 120 and give gains of 1.2, 1 and about 0.86.
void ApplyAutoColorCorrection(std::span<uint8_t> rgba) {
    const size_t pixels = rgba.size() / 4;
    if (pixels == 0) return;
    double sum[3] = {0, 0, 0};
    ForEachPixel(rgba, [&](uint8_t* p) {
        for (int c = 0; c < 3; ++c) sum[c] += p[c];
    });
    double avg[3], gain[3];
    for (int c = 0; c < 3; ++c) avg[c] = sum[c] / static_cast<double>(pixels);
    const double mean = (avg[0] + avg[1] + avg[2]) / 3.0;
    // A channel that is zero throughout cannot be scaled up to the mean, so its gain stays 1.
    for (int c = 0; c < 3; ++c) gain[c] = avg[c] == 0 ? 1.0 : mean / avg[c];
    ForEachPixel(rgba, [&](uint8_t* p) {
        for (int c = 0; c < 3; ++c) p[c] = ClampByte(p[c] * gain[c]);
    });
}

void ApplyBrightnessContrast(std::span<uint8_t> rgba, int32_t brightness, int32_t contrast) {
    const double b = std::clamp(brightness, -100, 100), c = std::clamp(contrast, -100, 100);
    // Contrast 0 gives a factor of 1, 100 about 2.27 and -100 about 0.44. The clamp above also
    // keeps 259 - c positive.
    const double factor = 259.0 * (c + 255.0) / (255.0 * (259.0 - c));
    const double offset = b * 255.0 / 100.0;
    ForEachPixel(rgba, [&](uint8_t* p) {
        // Contrast spreads values around 128, which itself stays put; brightness then shifts
        // everything, by a full 255 at 100.
        for (int k = 0; k < 3; ++k) p[k] = ClampByte((p[k] - 128.0) * factor + 128.0 + offset);
    });
}

void ApplySaturation(std::span<uint8_t> rgba, int32_t amount) {
    // -100 gives 0, which leaves the grey value alone; 0 gives 1 and changes nothing; 100 doubles
    // each channel's distance from grey.
    const double k = std::clamp(amount, -100, 100) / 100.0 + 1.0;
    ForEachPixel(rgba, [&](uint8_t* p) {
        const double l = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        for (int c = 0; c < 3; ++c) p[c] = ClampByte((p[c] - l) * k + l);
    });
}

void ApplyGamma(std::span<uint8_t> rgba, double gamma) {
    // The lower bound keeps the division by g below finite.
    const double g = std::clamp(gamma, 0.1, 5.0);
    uint8_t table[256];
    // A byte has 256 possible values, so pow runs once for each instead of once per channel. Gamma
    // above 1 brightens: with gamma 2, 64 becomes 128, while 0 and 255 stay.
    for (int i = 0; i < 256; ++i) table[i] = ClampByte(std::pow(i / 255.0, 1.0 / g) * 255.0);
    ForEachPixel(rgba, [&](uint8_t* p) {
        for (int c = 0; c < 3; ++c) p[c] = table[p[c]];
    });
}

void ApplyTemperature(std::span<uint8_t> rgba, int32_t amount) {
    // The full setting of 100 moves red up and blue down by 75; a negative one does the reverse,
    // and green is not touched.
    const double d = std::clamp(amount, -100, 100) * 0.75;
    ForEachPixel(rgba, [&](uint8_t* p) {
        p[0] = ClampByte(p[0] + d);
        p[2] = ClampByte(p[2] - d);
    });
}

void ApplyGrayscale(std::span<uint8_t> rgba) {
    // Luma is computed from the old channels before the first of them is overwritten.
    ForEachPixel(rgba, [&](uint8_t* p) { p[0] = p[1] = p[2] = static_cast<uint8_t>(Luma(p)); });
}

void ApplySepia(std::span<uint8_t> rgba) {
    ForEachPixel(rgba, [&](uint8_t* p) {
        // Copied out first, because each new channel needs all three old ones. The red and green
        // weights add up to more than 1, so bright pixels rely on the clamp: white gives about 344
        // for red.
        const double r = p[0], g = p[1], b = p[2];
        p[0] = ClampToByte(0.393 * r + 0.769 * g + 0.189 * b);
        p[1] = ClampToByte(0.349 * r + 0.686 * g + 0.168 * b);
        p[2] = ClampToByte(0.272 * r + 0.534 * g + 0.131 * b);
    });
}

}  // namespace zamo::ViewerBatchOps
