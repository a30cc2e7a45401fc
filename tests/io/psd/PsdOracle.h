#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "io/IoTestSupport.h"

#include "core/Files.h"
#include "io/psd/PsdFixtures.h"
#include "io/psd/PsdImportResult.h"
#include "io/psd/PsdImporter.h"

// The third-party readers the PSD tests compare with: psd_tools through the
// scripts beside the tests, and the same tree printed from our own import.
namespace zamo::psd {

inline std::string BlendKey(BlendMode mode) {
    static const std::map<BlendMode, std::string> Keys = [] {
        std::map<BlendMode, std::string> keys;
        for (const char* key : {"norm", "diss", "dark", "mul ", "idiv", "lbrn", "dkCl", "lite", "scrn", "div ",
                                "lddg", "lgCl", "over", "sLit", "hLit", "vLit", "lLit", "pLit", "hMix", "diff",
                                "smud", "fsub", "fdiv", "hue ", "sat ", "colr", "lum ", "pass"})
            keys.emplace(PsdImporter::PsdKeyToBlendMode(key), key);
        return keys;
    }();
    return Keys.at(mode);
}

// Standard output of a command, or none when it fails.
inline std::optional<std::string> CommandOutput(const std::string& command) {
    return zamo::test::CommandOutput(command);
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The output of one of the psd_tools scripts beside the tests.
inline std::optional<std::vector<std::string>> PsdToolsScript(const std::string& script,
                                                              const std::filesystem::path& file) {
    const std::optional<std::string> output =
        CommandOutput("/usr/bin/python3 '" + std::string(ZAMO_TEST_SOURCE_DIR) + "/io/psd/" + script + "' '" +
                      file.string() + "' 2>/dev/null");
    if (!output) return std::nullopt;
    return Lines(*output);
}

inline std::optional<std::vector<std::string>> PsdToolsTree(const std::filesystem::path& file) {
    return PsdToolsScript("psd_tree.py", file);
}

// What ForEachListedFixture hands over for one fixture.
struct ListedFixture {
    std::filesystem::path Path;
    PsdImportResult Result;
    // Our non-group layers, bottom first: the order tests/io/psd/psd_walk.py
    // lists psd_tools' layers in.
    std::vector<const Layer*> Leaves;
    std::vector<std::string> Listing;
};

// Every fixture (up to 8 MB) on which a psd_tools script beside the tests
// lists something, with our import of it and the script's lines; `extra` is
// the script's second argument.
inline void ForEachListedFixture(const std::vector<std::filesystem::path>& files, const char* script,
                                 const std::function<void(const ListedFixture&)>& visit,
                                 const std::filesystem::path& extra = {}) {
    for (const std::filesystem::path& path : files) {
        if (std::filesystem::file_size(path) > (8u << 20)) continue;
        const std::optional<std::string> listing = test::RunPsdToolsScript(script, path, extra);
        if (!listing || listing->empty()) continue;
        ListedFixture fixture{
            path, PsdImporter::ImportPsdDocumentFromBytes(ReadFileBytes(path, uint64_t{1} << 30)), {}, Lines(*listing)};
        for (const auto& layer : fixture.Result.Layers)
            if (layer->Type != LayerType::Group) fixture.Leaves.push_back(layer.get());
        visit(fixture);
    }
}

inline bool PsdToolsAvailable() { return std::system("/usr/bin/python3 -c 'import psd_tools' >/dev/null 2>&1") == 0; }

// Our tree in the form tests/io/psd/psd_tree.py prints psd_tools' one.
inline std::vector<std::string> OurTree(const PsdImportResult& result) {
    std::map<uint64_t, const Layer*> byId;
    for (const auto& layer : result.Layers) byId[layer->Id] = layer.get();
    std::vector<std::string> lines;
    for (const auto& layer : result.Layers) {
        int depth = 0;
        for (auto parent = layer->ParentId; parent && byId.count(*parent); parent = byId[*parent]->ParentId) ++depth;
        const bool group = layer->Type == LayerType::Group;
        std::ostringstream line;
        line << (group ? "group" : "layer") << '|' << depth << '|' << layer->Name << '|' << (layer->Visible ? 1 : 0)
             << '|' << std::lround(layer->Opacity * 255) << '|' << (group ? "-" : BlendKey(layer->BlendMode)) << '|'
             << (layer->ClippingMask ? 1 : 0) << '|';
        if (group)
            line << '-';
        else
            line << layer->OffsetX << ',' << layer->OffsetY << ',' << layer->OffsetX + layer->Width << ','
                 << layer->OffsetY + layer->Height;
        line << '|';
        if (layer->Mask && layer->MaskBounds && !layer->Mask->empty())
            line << layer->MaskBounds->Left << ',' << layer->MaskBounds->Top << ',' << layer->MaskBounds->Right << ','
                 << layer->MaskBounds->Bottom;
        else
            line << '-';
        lines.push_back(line.str());
    }
    return lines;
}

}  // namespace zamo::psd
