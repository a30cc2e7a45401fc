#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "brush/BrushStyle.h"
#include "brush/BrushTip.h"

namespace zamo {

class IEnvironment;

// The user's custom brushes and the pinned card ids, kept in one JSON file
// (brush_library.json in the configuration folder unless the environment
// names another file).
class BrushLibraryStorage {
public:
    static constexpr const char* DefaultFileName = "brush_library.json";

    struct CustomBrushData {
        std::string Id;
        std::string DisplayName;
        std::string Title;
        std::string Description;
        BrushStyle Style = BrushStyle::Default;
        // Null only for an entry whose file said so.
        std::shared_ptr<BrushTip> Tip = std::make_shared<BrushTip>();
        // Where an imported brush sat inside its brush set.
        std::vector<std::string> Folder;
        bool Builtin = false;
        int64_t CreatedUnixMs = 0;
        int64_t ModifiedUnixMs = 0;
    };

    struct LibraryData {
        std::vector<CustomBrushData> CustomBrushes;
        std::vector<std::string> PinnedIds;
    };

    // A blank path is refused with ArgumentError("configPath").
    explicit BrushLibraryStorage(std::filesystem::path configPath);

    // ZAMO_BRUSH_LIBRARY_PATH, else (only when that is not set at all)
    // DURV_BRUSH_LIBRARY_PATH; a blank value means the file in the
    // configuration folder. Null when there is neither a value nor a
    // configuration folder: the library then lives for the session only.
    static std::unique_ptr<BrushLibraryStorage> CreateDefault(const IEnvironment& environment);

    const std::filesystem::path& ConfigPath() const { return configPath_; }

    // The file's content; empty for a missing file. A file that cannot be
    // read or does not fit the format is moved aside (a settings notice
    // records where) so the next save cannot destroy it; when it cannot be
    // moved, saving is refused for the rest of the session.
    LibraryData Load();
    // Replaces the file atomically; throws IoError when the disk fails (the
    // old file is then untouched) or while a damaged file could not be kept
    // aside.
    void Save(const LibraryData& data);

    static std::string Serialize(const LibraryData& data);
    // Throws JsonError for text that does not fit the format.
    static LibraryData Deserialize(std::string_view text);

private:
    std::filesystem::path configPath_;
    bool saveBlocked_ = false;
};

}  // namespace zamo
