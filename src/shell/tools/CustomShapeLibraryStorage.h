#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vector/CustomShapeLibrary.h"

namespace zamo {

class IEnvironment;

// The user's own shape templates, kept as one JSON array in
// custom-shapes.json in the configuration folder. Only the custom templates
// are stored; the built-ins always come from the program.
class CustomShapeLibraryStorage {
public:
    static constexpr const char* FileName = "custom-shapes.json";

    // What the last Load could not use. When anything was left out, the file
    // as it was is kept aside under KeptAs (empty when it could not be moved,
    // and saving is then refused), so no save can drop what it held.
    struct LoadReport {
        std::vector<std::string> Skipped;
        std::string KeptAs;
        bool Damaged() const { return !Skipped.empty(); }
    };

    // A blank path is refused with ArgumentError("storagePath").
    explicit CustomShapeLibraryStorage(std::filesystem::path storagePath);
    // The file in the configuration folder; null without one (the custom
    // templates then live for the session only).
    static std::unique_ptr<CustomShapeLibraryStorage> CreateDefault(const IEnvironment& environment);

    const std::filesystem::path& StoragePath() const { return storagePath_; }

    // The built-in templates followed by every stored template the library
    // accepts, in file order. A template it refuses (or that does not fit the
    // format) is left out and named in LastLoad; a file that is not a JSON
    // array of templates at all loads as the built-ins only. Either way the
    // file is kept aside first.
    vector::CustomShapeLibrary Load();
    const LoadReport& LastLoad() const { return lastLoad_; }

    // Writes the library's custom templates atomically with mode 0600; an
    // error reaches the caller and leaves the previous file unchanged.
    void Save(const vector::CustomShapeLibrary& library);

    static std::string Serialize(const vector::CustomShapeLibrary& library);

private:
    void KeepAside(std::vector<std::string> skipped);

    std::filesystem::path storagePath_;
    LoadReport lastLoad_;
    bool saveBlocked_ = false;
};

}  // namespace zamo
