#include "io/kra/KraImporter.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <map>
#include <set>

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/Parallel.h"
#include "core/SystemRandom.h"
#include "core/Unicode.h"
#include "document/BlendModes.h"
#include "io/DocumentMemory.h"
#include "io/ImageCodecs.h"
#include "io/kra/KraAdjustments.h"
#include "io/kra/KraArchive.h"
#include "io/kra/KraColorProfile.h"
#include "io/kra/KraCompositeOpVocabulary.h"
#include "io/kra/KraImportNotes.h"
#include "io/kra/KraLayerStyles.h"
#include "io/kra/KraPreparedLayers.h"
#include "io/kra/KraShapeSvg.h"
#include "io/kra/KraText.h"
#include "io/kra/KraTiles.h"
#include "io/native/TextDataJson.h"

namespace zamo::kra::KraImporter {
namespace {

using KraText::ParseFloat;

std::vector<std::string_view> Words(const std::vector<uint8_t>& bytes) {
    return KraText::Words(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

constexpr uint64_t MaxMaindocBytes = uint64_t{64} << 20;
constexpr uint64_t MaxArchiveBytes = uint64_t{16} << 30;
// Deeper layer nesting than any editor writes is not descended into.
constexpr int MaxNesting = 256;
// A pattern resource larger than any Krita ships is not drawn.
constexpr uint64_t MaxPatternBytes = uint64_t{64} << 20;
constexpr int32_t MaxPatternSide = 8192;
// How many paint layers' entries are inflated ahead of the layer being built.
constexpr int64_t LayersAhead = 4;

struct KritaLayerInfo {
    std::string Name;
    std::string FileName;
    std::string NodeType = "paintlayer";
    std::string CompositeOp = "normal";
    std::optional<std::string> ParentFileName;
    std::string LayerStyleUuid;
    std::string FilterName;
    std::string GeneratorName;
    std::string Profile;
    std::string ColorSpace;
    float Opacity = 1;
    int32_t X = 0, Y = 0;
    int32_t FilterVersion = 0;
    bool Visible = true;
    bool Locked = false;
    bool AlphaLocked = false;
    // The layer takes the alpha of what lies below it in its group.
    bool InheritsAlpha = false;
    uint8_t BlendChannels = Layer::AllBlendChannels;
    bool Collapsed = false;
    bool PassThrough = false;
};

std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node FirstChild(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && LocalName(child) == name) return child;
    return {};
}

int32_t IntAttr(const pugi::xml_node& node, const char* name) {
    const std::optional<int64_t> value = KraText::ParseInteger(node.attribute(name).value());
    return value && *value >= INT32_MIN && *value <= INT32_MAX ? static_cast<int32_t>(*value) : 0;
}

bool FlagAttr(const pugi::xml_node& node, const char* name) {
    const std::string_view text = node.attribute(name).value();
    return text == "1" || text == "true";
}

bool ColorSpaceDeclaresAlpha(std::string_view name) {
    if (name.empty()) return true;
    while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.remove_suffix(1);
    if (name.empty()) return false;
    const char last = name.back();
    if (last == 'A' || last == 'a') return true;
    if ((last == 'F' || last == 'f') && name.size() >= 2)
        return name[name.size() - 2] == 'A' || name[name.size() - 2] == 'a';
    return false;
}

bool IsLayerElementName(std::string_view lowered) {
    for (const char* kind : {"layer", "filllayer", "grouplayer", "paintlayer", "shapelayer", "filterlayer",
                             "vectorlayer", "adjustmentlayer"})
        if (lowered == kind) return true;
    return false;
}

KritaLayerInfo ReadInfo(const pugi::xml_node& element, std::string_view lowered,
                        const std::optional<std::string>& parent, const std::string& documentProfile) {
    KritaLayerInfo info;
    info.FileName = element.attribute("filename").value();
    const pugi::xml_attribute name = element.attribute("name");
    info.Name = name ? name.value() : info.FileName;
    if (const pugi::xml_attribute type = element.attribute("nodetype")) {
        info.NodeType = type.value();
    } else {
        info.NodeType = std::string(lowered);
    }
    if (const pugi::xml_attribute op = element.attribute("compositeop")) info.CompositeOp = op.value();
    info.ParentFileName = parent;
    std::string_view style = Trim(element.attribute("layerstyle").value());
    while (!style.empty() && style.front() == '{') style.remove_prefix(1);
    while (!style.empty() && style.back() == '}') style.remove_suffix(1);
    info.LayerStyleUuid = std::string(style);
    info.FilterName = element.attribute("filtername").value();
    info.GeneratorName = element.attribute("generatorname").value();
    const std::string_view profile = element.attribute("profile").value();
    info.Profile = profile.empty() ? documentProfile : std::string(profile);
    info.ColorSpace = element.attribute("colorspacename").value();
    if (const std::optional<float> opacity = ParseFloat(element.attribute("opacity").value()))
        info.Opacity = *opacity > 1 ? *opacity / 255.0f : *opacity;
    info.X = IntAttr(element, "x");
    info.Y = IntAttr(element, "y");
    info.FilterVersion = IntAttr(element, "filterversion");
    const std::string_view visible = element.attribute("visible").value();
    info.Visible = !(visible == "0" || visible == "false");
    info.Locked = FlagAttr(element, "locked");
    const std::string_view lockFlags = element.attribute("channellockflags").value();
    info.AlphaLocked = !lockFlags.empty() && lockFlags.back() == '0' && ColorSpaceDeclaresAlpha(info.ColorSpace);
    const std::string_view channelFlags = element.attribute("channelflags").value();
    info.InheritsAlpha =
        !channelFlags.empty() && channelFlags.back() == '0' && ColorSpaceDeclaresAlpha(info.ColorSpace);
    // An RGBA layer's flags list blue, green, red and alpha, as its pixels.
    if (channelFlags.size() == 4 && info.ColorSpace.starts_with("RGBA"))
        info.BlendChannels = static_cast<uint8_t>((channelFlags[2] != '0') | (channelFlags[1] != '0') << 1 |
                                                  (channelFlags[0] != '0') << 2);
    info.Collapsed = FlagAttr(element, "collapsed");
    info.PassThrough = FlagAttr(element, "passthrough") || FlagAttr(element, "pass-through");
    return info;
}

// Layer elements in document order, each parent before its descendants.
// Masks kept the way other writers store them (`mask` elements with the
// transparency- or filter-mask node type, inside a layer's `masks` list) are
// collected as masks of the enclosing layer.
void CollectLayerInfos(const pugi::xml_node& container, const std::optional<std::string>& parent,
                       const std::string& documentProfile, std::vector<KritaLayerInfo>& out, int depth) {
    if (depth > MaxNesting) return;
    for (pugi::xml_node child = container.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const std::string lowered = ToLowerInvariant(LocalName(child));
        const bool layerElement =
            IsLayerElementName(lowered) ||
            (lowered == "mask" && (std::string_view(child.attribute("nodetype").value()) == "transparencymask" ||
                                   std::string_view(child.attribute("nodetype").value()) == "filtermask"));
        if (layerElement && !std::string_view(child.attribute("filename").value()).empty()) {
            out.push_back(ReadInfo(child, lowered, parent, documentProfile));
            const std::string fileName = out.back().FileName;
            CollectLayerInfos(child, fileName, documentProfile, out, depth + 1);
        } else {
            CollectLayerInfos(child, parent, documentProfile, out, depth + 1);
        }
    }
}

// Krita draws a layer's overlays and bevel over that layer alone, under the
// layers above it that inherit its alpha; a clipping base here draws them
// over its clipped layers unless its interior blends as a group without
// them, so a base with such effects of its own is marked so.
void KeepOwnOverlaysUnderClippedLayers(const LayerList& layers) {
    for (size_t i = 0; i < layers.size(); ++i) {
        Layer& base = *layers[i];
        if (base.ClippingMask || base.IsGroup) continue;
        const auto above = std::find_if(layers.begin() + static_cast<std::ptrdiff_t>(i) + 1, layers.end(),
                                        [&](const auto& layer) { return layer->ParentId == base.ParentId; });
        if (above == layers.end() || !(*above)->ClippingMask) continue;
        if (std::any_of(base.Effects.begin(), base.Effects.end(), [](const auto& e) {
                return e && e->Enabled() && KraPreparedLayers::CoversClippedLayers(e->Kind());
            }))
            base.BlendInteriorAsGroup = true;
    }
}

// A group holding one layer and only layers clipped to it draws its
// overlays and bevel over that layer and what it clips: in this system's
// stack they are the clipping base's, which draws them over its clipped
// layers (a group draws no style of its own). The exporter writes a
// clipping base's covering effects that way.
void MoveGroupOverlaysOntoClippingBases(const LayerList& layers) {
    for (const auto& group : layers) {
        if (!group->IsGroup || group->Effects.empty()) continue;
        std::vector<Layer*> children;
        for (const auto& layer : layers)
            if (layer->ParentId == group->Id) children.push_back(layer.get());
        if (children.size() < 2 || children[0]->ClippingMask || children[0]->IsGroup ||
            !std::all_of(children.begin() + 1, children.end(), [](const Layer* l) { return l->ClippingMask; }))
            continue;
        Layer& base = *children[0];
        // Decided against the base's own effects before any moves, so that
        // a moved one does not keep the next of its kind on the group.
        const auto owns = [&](std::string_view kind) {
            return std::any_of(base.Effects.begin(), base.Effects.end(),
                               [&](const auto& own) { return own && own->Enabled() && own->Kind() == kind; });
        };
        std::vector<std::shared_ptr<LayerEffect>> kept, moved;
        for (auto& effect : group->Effects) {
            const bool moves =
                effect && KraPreparedLayers::CoversClippedLayers(effect->Kind()) && !owns(effect->Kind());
            (moves ? moved : kept).push_back(std::move(effect));
        }
        if (!moved.empty()) base.BlendInteriorAsGroup = false;
        base.Effects.insert(base.Effects.end(), moved.begin(), moved.end());
        group->Effects = std::move(kept);
    }
}

uint64_t FreshId() {
    for (;;) {
        const uint64_t id = SystemRandomU64() >> 1;
        if (id != 0 && id != (uint64_t{1} << 63) - 1) return id;
    }
}

std::optional<std::string> FindKritaLayerFile(const KraArchiveReader& archive, const std::string& fileName,
                                              std::string_view nodeType) {
    for (const std::string& name : archive.Names())
        if (name == fileName || name.ends_with("/layers/" + fileName) || name.ends_with("/" + fileName) ||
            name.ends_with(fileName + ".png") || name.ends_with(fileName + ".tiff") ||
            name.ends_with(fileName + ".tif"))
            return name;
    if (nodeType == "shapelayer" || nodeType == "vectorlayer")
        return archive.FirstEndingWith(fileName + ".shapelayer/content.svg");
    return std::nullopt;
}

void AddNote(Layer& layer, std::string note) {
    if (!layer.ImportNotes) layer.ImportNotes.emplace();
    layer.ImportNotes->push_back(std::move(note));
}

void ApplyCompositeOp(Layer& layer, std::string_view identifier) {
    BlendMode mode = BlendMode::Normal;
    const bool resolved = KraCompositeOpVocabulary::TryResolve(identifier, mode);
    const std::string trimmed(Trim(identifier));
    if (mode == BlendMode::PassThrough && !layer.IsGroup) {
        layer.BlendMode = BlendMode::Normal;
        AddNote(layer,
                std::string(KraImportNotes::BlendSubstituted) + trimmed + "->Normal (pass-through is group-only)");
        return;
    }
    layer.BlendMode = mode;
    if (resolved) return;
    const std::string_view key = KraCompositeOpVocabulary::IsKnownRegistryOpOutsideVocabulary(trimmed)
                                     ? KraImportNotes::BlendSubstituted
                                     : KraImportNotes::BlendUnrecognized;
    AddNote(layer, std::string(key) + trimmed + "->" + BlendModes::MemberName(mode));
}

std::optional<std::string> ApplyProfileTransfer(const std::string& profile, std::vector<uint8_t>& pixels) {
    switch (KraColorProfile::TransferFor(profile)) {
        case KraProfileTransfer::LinearToSrgb:
            for (size_t i = 0; i + 3 < pixels.size(); i += 4)
                for (size_t c = 0; c < 3; ++c) pixels[i + c] = LinearToSrgb(pixels[i + c]);
            return std::nullopt;
        case KraProfileTransfer::Unsupported: return std::string(KraImportNotes::ProfileUnsupported) + profile;
        case KraProfileTransfer::SrgbIdentity: break;
    }
    if (!KraColorProfile::IsKnown(profile)) return std::string(KraImportNotes::ProfileAssumedSrgb) + profile;
    return std::nullopt;
}

class Reader {
public:
    Reader(const KraArchiveReader& archive, const KraImportLimits& limits) : archive_(archive), limits_(limits) {}

    KraImportResult Import() {
        KraImportResult result;
        if (archive_.Contains("maindoc.xml")) {
            const std::vector<uint8_t> text = archive_.Read("maindoc.xml", MaxMaindocBytes);
            pugi::xml_document document;
            // Default parsing skips the document type declaration and never
            // loads anything external.
            const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
            if (!parsed) throw ZamoException(std::string("Malformed maindoc.xml: ") + parsed.description());
            if (const pugi::xml_node root = document.document_element()) {
                ParseMaindoc(root, result);
                return result;
            }
        }
        result.Layers = Fallback();
        // The merged image is the canvas.
        result.CanvasWidth = static_cast<int32_t>(result.Layers[0]->Width);
        result.CanvasHeight = static_cast<int32_t>(result.Layers[0]->Height);
        return result;
    }

private:
    LayerList Fallback() {
        if (!archive_.Contains("mergedimage.png"))
            throw ZamoException("No maindoc.xml or mergedimage.png found in KRA file");
        const RgbaImage image = ImageCodecs::LoadRgba(archive_.Read("mergedimage.png", MaxArchiveBytes), "png");
        auto layer = Layer::WithPixels("Krita Import", static_cast<uint32_t>(image.Width),
                                       static_cast<uint32_t>(image.Height), image.Rgba, LayerType::Raster);
        layer->Id = FreshId();
        return {layer};
    }

    void ParseMaindoc(const pugi::xml_node& root, KraImportResult& result) {
        const pugi::xml_node image = FirstChild(root, "IMAGE");
        width_ = image ? IntAttr(image, "width") : 0;
        height_ = image ? IntAttr(image, "height") : 0;
        if (width_ < 0 || height_ < 0 || width_ > limits_.MaxCanvasSide || height_ > limits_.MaxCanvasSide ||
            CanvasBytes(4) > Layer::MaxPixelBytes)
            throw ZamoException("KRA canvas " + std::to_string(width_) + " x " + std::to_string(height_) +
                                " is larger than this editor can open");
        const std::string documentProfile = image ? image.attribute("profile").value() : "";
        if (const std::optional<float> ppi = ParseFloat(image.attribute("x-res").value());
            ppi && std::isfinite(*ppi) && *ppi > 0)
            result.ResolutionPpi = *ppi;
        LoadAslStyles(result);
        if (image) ReadResources(image);

        std::vector<KritaLayerInfo> infos;
        CollectLayerInfos(root, std::nullopt, documentProfile, infos, 0);
        // Every layer holds a canvas of pixels and every mask a canvas of
        // bytes: the whole document is weighed before the first is made.
        uint64_t layerPixels = 0;
        for (const KritaLayerInfo& info : infos)
            layerPixels += info.NodeType == "transparencymask" ? CanvasBytes(1) / 4 : CanvasBytes(1);
        DocumentMemory::Require("KRA document", static_cast<uint64_t>(width_), static_cast<uint64_t>(height_),
                                layerPixels);
        LoadSidecarManifest();

        std::map<std::string, uint64_t> ids;
        for (const KritaLayerInfo& info : infos)
            if (info.NodeType != "transparencymask") ids[info.FileName] = FreshId();

        // A filter mask filters its layer's pixels alone: here it is an
        // adjustment clipped to that layer, right above it (and above the
        // masks listed beneath it).
        std::map<std::string, std::vector<std::pair<std::string, std::shared_ptr<Layer>>>> filterMasks;
        std::vector<std::pair<std::string, std::shared_ptr<Layer>>> built;
        std::vector<const KritaLayerInfo*> order;
        for (auto it = infos.rbegin(); it != infos.rend(); ++it)
            if (it->NodeType != "transparencymask") order.push_back(&*it);
        // The layers are built one at a time from the bottom up, while the
        // entries of the paint layers above are inflated on the thread pool:
        // only those few are held beside the layer being built.
        const int64_t ahead = std::min<int64_t>(LayersAhead, PoolThreads());
        std::vector<LayerEntry> ring(static_cast<size_t>(ahead));
        ParallelOrdered(
            static_cast<int64_t>(order.size()), ahead,
            [&](int64_t i) { ring[static_cast<size_t>(i % ahead)] = ReadLayerEntry(*order[static_cast<size_t>(i)]); },
            [&](int64_t i) {
                const KritaLayerInfo& info = *order[static_cast<size_t>(i)];
                LayerEntry entry = std::move(ring[static_cast<size_t>(i % ahead)]);
                std::shared_ptr<Layer> layer = Build(info, entry);
                if (!layer) return;
                layer->Id = ids[info.FileName];
                if (info.NodeType == "filtermask") {
                    if (info.ParentFileName)
                        filterMasks[*info.ParentFileName].emplace_back(info.FileName, std::move(layer));
                    return;
                }
                if (info.ParentFileName)
                    if (const auto parent = ids.find(*info.ParentFileName); parent != ids.end())
                        layer->ParentId = parent->second;
                // Clipped to what lies beneath it: there must be something.
                layer->ClippingMask =
                    info.InheritsAlpha && std::any_of(built.begin(), built.end(), [&](const auto& below) {
                        return below.second->ParentId == layer->ParentId;
                    });
                const std::optional<uint64_t> parentId = layer->ParentId;
                built.emplace_back(info.FileName, std::move(layer));
                if (const auto masks = filterMasks.find(info.FileName); masks != filterMasks.end())
                    for (auto& [fileName, mask] : masks->second) {
                        mask->ParentId = parentId;
                        mask->ClippingMask = true;
                        built.emplace_back(fileName, std::move(mask));
                    }
            });
        for (const KritaLayerInfo& info : infos) {
            if (info.NodeType != "transparencymask" || !info.ParentFileName) continue;
            for (auto& [fileName, layer] : built)
                if (fileName == *info.ParentFileName) {
                    AttachMask(*layer, info);
                    break;
                }
        }
        if (built.empty()) throw ZamoException("No valid layers found in maindoc.xml");
        for (auto& entry : built) result.Layers.push_back(std::move(entry.second));
        KeepOwnOverlaysUnderClippedLayers(result.Layers);
        MoveGroupOverlaysOntoClippingBases(result.Layers);
        for (const auto& layer : result.Layers)
            if (!layer->IsGroup && !layer->Effects.empty()) SetEffectFrame(*layer);
        result.CanvasWidth = width_;
        result.CanvasHeight = height_;
        ReadDocumentSelection(root, result);
    }

    // Krita draws a style over the box of its layer's pixels (a gradient
    // aligned with the layer spans it, a gradient stroke too, unwidened by
    // the stroke); a layer read here holds the whole canvas, so that box is
    // its effect frame. It tiles a pattern overlay from minus that box's
    // corner, taken within the pattern's own size before the scale (a line
    // pattern four texels tall at 200 % on a box from row 118 starts two rows
    // in, not three), moved back by the style's phase in hundredths of the
    // tile as drawn.
    void SetEffectFrame(Layer& layer) const {
        const bool masked = layer.Mask && !layer.MaskDisabled && layer.Mask->size() == CanvasBytes(1);
        const std::optional<PixelRect> box = KraPatternPlacement::InkBox(
            layer.Pixels, width_, height_, masked ? std::span<const uint8_t>(*layer.Mask) : std::span<const uint8_t>{});
        if (!box) return;
        layer.EffectFrame = Layer::EffectFrameBox{*box, layer.ContentGeneration()};
        for (const auto& effect : layer.Effects)
            if (effect && effect->Kind() == "Stroke")
                effect->SetScale(KraStrokeGradient::AsDrawnHere(*effect, box->Width(), box->Height()));
            else if (effect && KraGradientPlacement::Applies(*effect))
                PlaceOverlay(*effect, *box);
        for (const auto& effect : layer.Effects)
            if (effect && effect->Kind() == "PatternOverlay") {
                const PixelSourcePtr& pattern = effect->PatternSource();
                const float tile = effect->Scale() / 100 / 100;
                const float w = pattern ? static_cast<float>(pattern->Width) * tile : 0;
                const float h = pattern ? static_cast<float>(pattern->Height) * tile : 0;
                const auto phase = [](float value) { return std::isfinite(value) ? value : 0.0f; };
                const auto corner = [&](int32_t at, uint32_t size) {
                    return static_cast<float>(pattern && size > 0 ? at % static_cast<int64_t>(size) : at);
                };
                effect->SetOffsetHorizontal(-corner(box->X0, pattern ? pattern->Width : 0) -
                                            phase(effect->OffsetHorizontal()) * w);
                effect->SetOffsetVertical(-corner(box->Y0, pattern ? pattern->Height : 0) -
                                          phase(effect->OffsetVertical()) * h);
            }
    }

    // An aligned linear or reflected overlay draws on the box as Krita lays
    // it, unless it keeps its own placement, the one written or the one
    // written for it (the file is one of ours).
    void PlaceOverlay(LayerEffect& overlay, const PixelRect& box) const {
        const KraGradientPlacement::Placement written{overlay.Angle(), overlay.Scale(), overlay.OffsetHorizontal(),
                                                      overlay.OffsetVertical()};
        KraGradientPlacement::Placement here = KraGradientPlacement::AsDrawnHere(written, box, box);
        if (const auto own = ownPlacements_.find(&overlay);
            own != ownPlacements_.end() &&
            (own->second == written ||
             KraGradientPlacement::ForKrita(own->second, overlay.Gradient()->GradientType, box, box) == written))
            here = own->second;
        overlay.SetAngle(here.Angle);
        overlay.SetScale(here.Scale);
        overlay.SetOffsetHorizontal(here.OffsetHorizontal);
        overlay.SetOffsetVertical(here.OffsetVertical);
    }

    uint64_t CanvasBytes(uint64_t channels) const {
        return static_cast<uint64_t>(width_) * static_cast<uint64_t>(height_) * channels;
    }

    // An entry that may not inflate beyond what a canvas of this size could
    // reasonably hold.
    std::vector<uint8_t> ReadEntry(const std::string& name) const {
        return archive_.Read(name, std::min(MaxArchiveBytes, CanvasBytes(16) + (uint64_t{16} << 20)));
    }

    // Counts a canvas buffer against the import's memory limit.
    void Reserve(uint64_t channels) {
        const uint64_t bytes = CanvasBytes(channels);
        if (bytes > limits_.MaxTotalPixelBytes - std::min(used_, limits_.MaxTotalPixelBytes))
            throw ZamoException("KRA file needs more layer memory than this editor allows");
        used_ += bytes;
    }

    std::vector<uint8_t> TakeCanvas(uint64_t channels) {
        Reserve(channels);
        return std::vector<uint8_t>(static_cast<size_t>(CanvasBytes(channels)), 0);
    }

    std::shared_ptr<Layer> NewCanvasLayer(const KritaLayerInfo& info, std::vector<uint8_t> pixels) {
        return Layer::WithPixels(info.Name, static_cast<uint32_t>(width_), static_cast<uint32_t>(height_),
                                 std::move(pixels), LayerType::Raster);
    }

    void ApplyCommon(Layer& layer, const KritaLayerInfo& info) {
        layer.Visible = info.Visible;
        layer.Opacity = info.Opacity;
        if (layer.IsGroup && info.PassThrough) {
            layer.BlendMode = BlendMode::PassThrough;
        } else {
            ApplyCompositeOp(layer, info.CompositeOp);
        }
        layer.Locked = info.Locked || info.AlphaLocked;
        layer.LockFlags = !info.Locked && info.AlphaLocked ? LayerLockFlags::Transparency : LayerLockFlags::None;
        layer.Collapsed = info.Collapsed;
        layer.BlendChannels = info.BlendChannels;
    }

    std::optional<std::vector<uint8_t>> DefaultPixel(const std::string& fileName) const {
        const std::optional<std::string> name = archive_.FirstEndingWith(fileName + ".defaultpixel");
        if (!name) return std::nullopt;
        const std::vector<uint8_t> bytes = archive_.Read(*name, 64);
        switch (bytes.size()) {
            case 1:
            case 2:
            case 4: return bytes;
            case 8: return std::vector<uint8_t>{bytes[1], bytes[3], bytes[5], bytes[7]};
            default: return std::nullopt;
        }
    }

    // A tile file on the canvas; none without a usable header.
    std::optional<KraTileImage> DecodeTiles(const std::vector<uint8_t>& bytes, KraTileLayout layout,
                                            const KraTileHeader& header, int32_t x, int32_t y,
                                            const std::optional<std::vector<uint8_t>>& defaultPixel) {
        Reserve(layout == KraTileLayout::Single8 ? 1 : 4);
        std::optional<std::span<const uint8_t>> fill;
        if (defaultPixel) fill = std::span<const uint8_t>(*defaultPixel);
        return ParseVersTiles(bytes, header, layout, width_, height_, x, y, fill);
    }

    // A one-byte-per-pixel tile file (a mask or selection) on the canvas.
    std::optional<std::vector<uint8_t>> DecodeSingle(const std::string& entry, int32_t x, int32_t y,
                                                     const std::optional<std::vector<uint8_t>>& defaultPixel,
                                                     bool& damaged) {
        const std::vector<uint8_t> bytes = ReadEntry(entry);
        const std::optional<KraTileHeader> header = ParseTileHeader(bytes);
        if (!header || header->PixelSize != 1) return std::nullopt;
        std::optional<KraTileImage> image = DecodeTiles(bytes, KraTileLayout::Single8, *header, x, y, defaultPixel);
        if (!image) return std::nullopt;
        damaged = image->Damaged;
        return std::move(image->Pixels);
    }

    // A paint layer's pixel entry, read before the layer is built: its
    // bytes, or what reading them threw.
    struct LayerEntry {
        std::optional<std::string> Name;
        std::vector<uint8_t> Bytes;
        std::exception_ptr Failure;
        bool Read = false;
    };

    // How Build makes a layer of the node's type: every type it does not
    // name otherwise is built as paint.
    enum class BuildKind { Group, Adjustment, Generator, Paint };

    static BuildKind KindOf(const KritaLayerInfo& info) {
        if (info.NodeType == "grouplayer") return BuildKind::Group;
        if (info.NodeType == "adjustmentlayer" || info.NodeType == "filterlayer" || info.NodeType == "filtermask")
            return BuildKind::Adjustment;
        if (info.NodeType == "generatorlayer") return BuildKind::Generator;
        return BuildKind::Paint;
    }

    // Reads what BuildPaint would read for the layer; called on the thread
    // pool, it touches nothing that building changes.
    LayerEntry ReadLayerEntry(const KritaLayerInfo& info) const {
        LayerEntry entry;
        if (KindOf(info) != BuildKind::Paint) return entry;
        entry.Read = true;
        entry.Name = FindKritaLayerFile(archive_, info.FileName, info.NodeType);
        if (!entry.Name) return entry;
        try {
            entry.Bytes = ReadEntry(*entry.Name);
        } catch (...) {
            entry.Failure = std::current_exception();
        }
        return entry;
    }

    std::shared_ptr<Layer> Build(const KritaLayerInfo& info, LayerEntry& entry) {
        const BuildKind kind = KindOf(info);
        if (kind == BuildKind::Group) {
            auto layer = NewCanvasLayer(info, TakeCanvas(4));
            layer->Type = LayerType::Group;
            layer->IsGroup = true;
            ApplyCommon(*layer, info);
            ApplyLayerStyles(*layer, info);
            return layer;
        }
        if (kind == BuildKind::Adjustment) {
            if (info.FilterName.empty())
                throw ZamoException("Malformed KRA adjustment layer '" + info.Name + "' has no filtername");
            auto layer = NewCanvasLayer(info, TakeCanvas(4));
            ApplyCommon(*layer, info);
            ApplyAdjustment(*layer, info);
            if (const auto selection = archive_.FirstEndingWith(info.FileName + ".pixelselection", "/layers/")) {
                bool damaged = false;
                // A selection of the whole canvas (Krita gives every filter
                // layer one) is no mask.
                if (auto mask = DecodeSingle(*selection, info.X, info.Y,
                                             DefaultPixel(info.FileName + ".pixelselection"), damaged);
                    mask && std::any_of(mask->begin(), mask->end(), [](uint8_t v) { return v != 255; })) {
                    layer->Mask = std::move(*mask);
                    layer->MaskBounds = LayerMaskBounds{0, 0, height_, width_};
                }
                if (damaged) AddNote(*layer, std::string(KraImportNotes::PixelsDamaged) + info.Name);
            }
            ApplyLayerStyles(*layer, info);
            return layer;
        }
        if (kind == BuildKind::Generator) return BuildGenerator(info);
        return BuildPaint(info, &entry);
    }

    // The pattern a "pattern" fill draws, named by its configuration.
    std::optional<std::string> PatternOf(const KritaLayerInfo& info) const {
        if (info.GeneratorName != "pattern") return std::nullopt;
        const auto entry = archive_.FirstEndingWith(info.FileName + ".filterconfig", "/layers/");
        if (!entry) return std::nullopt;
        const std::vector<uint8_t> bytes = archive_.Read(*entry, MaxMaindocBytes);
        return KraAdjustments::PatternGeneratorName(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // The pattern a "pattern" fill draws, where the file carries it: Krita
    // keeps the resources its layers use under resources/, listed in the
    // document with their md5 sums, and finds a fill's pattern by its sum,
    // else by its file name.
    std::optional<RgbaImage> CarriedPattern(std::string_view xml) const {
        const std::optional<KraAdjustments::PatternResource> wanted = KraAdjustments::PatternGeneratorResource(xml);
        if (!wanted) return std::nullopt;
        const auto listed = [&](auto matches) {
            return std::find_if(patternResources_.begin(), patternResources_.end(), matches);
        };
        auto found = listed([&](const auto& r) { return !wanted->Md5.empty() && r.first == wanted->Md5; });
        if (found == patternResources_.end())
            found = listed([&](const auto& r) { return !wanted->FileName.empty() && r.second == wanted->FileName; });
        if (found == patternResources_.end()) return std::nullopt;
        const std::string* fileName = &found->second;
        if (fileName->find('/') != std::string::npos) return std::nullopt;
        const std::string entry = "resources/patterns/" + *fileName;
        if (!archive_.Contains(entry) || !ToLowerInvariant(*fileName).ends_with(".png")) return std::nullopt;
        try {
            RgbaImage image = ImageCodecs::LoadRgba(archive_.Read(entry, MaxPatternBytes), "png");
            if (image.Width <= 0 || image.Height <= 0 || image.Width > MaxPatternSide || image.Height > MaxPatternSide)
                return std::nullopt;
            return image;
        } catch (const Exception&) {
            return std::nullopt;
        }
    }

    // The patterns the document lists among its resources, by md5 sum.
    void ReadResources(const pugi::xml_node& image) {
        for (const pugi::xml_node resource : FirstChild(image, "resources").children())
            if (LocalName(resource) == "resource" && std::string_view(resource.attribute("type").value()) == "patterns")
                patternResources_.emplace_back(resource.attribute("md5sum").value(),
                                               resource.attribute("filename").value());
    }

    // A fill layer: its generator's paint over its pixel selection (the
    // whole canvas without one). A colour fills, a linear gradient of
    // colours and a pattern the file carries paint; another generator keeps
    // the pixels the file caches for it, else the layer is empty with a note.
    std::shared_ptr<Layer> BuildGenerator(const KritaLayerInfo& info) {
        std::optional<std::vector<uint8_t>> paint;
        // A pattern the file carries but that cannot be drawn as configured.
        bool carried = false;
        if (info.GeneratorName == "color" || info.GeneratorName == "gradient" || info.GeneratorName == "pattern")
            if (const auto entry = archive_.FirstEndingWith(info.FileName + ".filterconfig", "/layers/")) {
                const std::vector<uint8_t> bytes = archive_.Read(*entry, MaxMaindocBytes);
                const std::string_view xml(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                if (info.GeneratorName == "pattern") {
                    if (const std::optional<RgbaImage> pattern = CarriedPattern(xml)) {
                        carried = true;
                        paint = TakeCanvas(4);
                        if (!KraAdjustments::DrawPatternGenerator(xml, pattern->Rgba, pattern->Width, pattern->Height,
                                                                  width_, height_, *paint))
                            paint.reset();
                    }
                } else if (info.GeneratorName == "gradient") {
                    paint = TakeCanvas(4);
                    if (!KraAdjustments::DrawGradientGenerator(xml, width_, height_, *paint)) paint.reset();
                } else if (const std::optional<Rgba> color = KraAdjustments::ParseColorGenerator(xml)) {
                    paint = TakeCanvas(4);
                    for (size_t i = 0; i < paint->size(); i += 4) std::copy_n(color->begin(), 4, paint->begin() + i);
                }
            }
        if (!paint) {
            if (FindKritaLayerFile(archive_, info.FileName, info.NodeType)) return BuildPaint(info);
            auto layer = NewCanvasLayer(info, TakeCanvas(4));
            ApplyCommon(*layer, info);
            if (const std::optional<std::string> pattern = carried ? std::nullopt : PatternOf(info))
                AddNote(*layer, std::string(KraImportNotes::PatternNotInFile) + info.Name + "->" + *pattern);
            else
                AddNote(*layer,
                        std::string(KraImportNotes::GeneratorUnsupported) + info.Name + "->" + info.GeneratorName);
            ApplyLayerStyles(*layer, info);
            return layer;
        }
        bool damaged = false;
        if (const auto selection = archive_.FirstEndingWith(info.FileName + ".pixelselection", "/layers/"))
            if (const std::optional<std::vector<uint8_t>> coverage =
                    DecodeSingle(*selection, info.X, info.Y, DefaultPixel(info.FileName + ".pixelselection"), damaged))
                for (size_t i = 0; i * 4 < paint->size(); ++i) {
                    uint8_t& alpha = (*paint)[i * 4 + 3];
                    alpha = static_cast<uint8_t>((alpha * (*coverage)[i] + 127) / 255);
                }
        for (size_t i = 0; i < paint->size(); i += 4)
            if ((*paint)[i + 3] == 0) std::fill_n(paint->begin() + static_cast<ptrdiff_t>(i), 4, 0);
        auto layer = NewCanvasLayer(info, std::move(*paint));
        ApplyCommon(*layer, info);
        if (damaged) AddNote(*layer, std::string(KraImportNotes::PixelsDamaged) + info.Name);
        ApplyLayerStyles(*layer, info);
        return layer;
    }

    // A modelled filter becomes the layer's adjustment. One the editor
    // cannot represent exactly leaves a transparent pass-through layer and a
    // note, so that the rest of the file still opens.
    void ApplyAdjustment(Layer& layer, const KritaLayerInfo& info) const {
        if (KraAdjustments::ExpectedVersion(info.FilterName) < 0) {
            AddNote(layer, std::string(KraImportNotes::AdjustmentUnsupported) + info.FilterName + "->" +
                               std::to_string(info.FilterVersion));
            return;
        }
        const std::optional<std::string> entry = archive_.FirstEndingWith(info.FileName + ".filterconfig", "/layers/");
        if (!entry)
            throw ZamoException("Malformed KRA adjustment layer '" + info.Name + "' is missing " + info.FileName +
                                ".filterconfig");
        const std::vector<uint8_t> xml = archive_.Read(*entry, MaxMaindocBytes);
        try {
            if (info.FilterVersion != KraAdjustments::ExpectedVersion(info.FilterName))
                throw ZamoException("Unsupported KRA adjustment filter '" + info.FilterName + "' version " +
                                    std::to_string(info.FilterVersion) + " on layer '" + info.Name + "'");
            layer.Adjustment = KraAdjustments::ParseAdjustment(
                info.FilterName, std::string_view(reinterpret_cast<const char*>(xml.data()), xml.size()));
        } catch (const ZamoException& error) {
            AddNote(layer, std::string(KraImportNotes::AdjustmentUnparsed) + info.Name + "->" + error.what());
        }
    }

    // The layer from its pixel entry, read here unless `read` holds it.
    std::shared_ptr<Layer> BuildPaint(const KritaLayerInfo& info, LayerEntry* read = nullptr) {
        const std::optional<std::string> entry =
            read && read->Read ? read->Name : FindKritaLayerFile(archive_, info.FileName, info.NodeType);
        if (!entry) return nullptr;
        std::vector<std::string> notes;
        std::vector<uint8_t> bytes;
        try {
            if (!read || !read->Read) {
                bytes = ReadEntry(*entry);
            } else if (read->Failure) {
                std::rethrow_exception(read->Failure);
            } else {
                bytes = std::move(read->Bytes);
            }
        } catch (const ZamoException& error) {
            // A member too large to inflate is refused; a damaged one
            // leaves its layer transparent.
            if (std::string_view(error.what()).find("is larger than") != std::string_view::npos) throw;
            notes.push_back(std::string(KraImportNotes::PixelsDamaged) + info.Name);
        }
        std::vector<uint8_t> pixels;
        float fillOpacity = 1;
        std::optional<TextData> textData;
        const bool shape = info.NodeType == "shapelayer" || info.NodeType == "vectorlayer";
        if (!shape && bytes.size() > 3 && std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) == "VERS") {
            const std::optional<KraTileHeader> header = ParseTileHeader(bytes);
            const KraTileLayout layout =
                header ? LayoutFor(header->PixelSize, info.ColorSpace) : KraTileLayout::Unsupported;
            if (layout == KraTileLayout::Unsupported)
                notes.push_back(std::string(KraImportNotes::PixelsUnsupported) + info.Name + "->" + info.ColorSpace);
            std::optional<KraTileImage> image;
            if (header && layout != KraTileLayout::Unsupported)
                image = DecodeTiles(bytes, layout, *header, info.X, info.Y, DefaultPixel(info.FileName));
            if (image && image->Damaged) notes.push_back(std::string(KraImportNotes::PixelsDamaged) + info.Name);
            if (image && layout == KraTileLayout::Single8) {
                pixels = TakeCanvas(4);
                for (size_t i = 0; i < image->Pixels.size(); ++i) {
                    pixels[i * 4] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = image->Pixels[i];
                    pixels[i * 4 + 3] = 255;
                }
            } else if (image) {
                pixels = std::move(image->Pixels);
            } else {
                pixels = TakeCanvas(4);
            }
        } else if (shape) {
            // Shapes and text are drawn from their SVG, at their full
            // strength: a text's fill opacity is drawn by the compositor.
            Reserve(4);
            fillOpacity = KraShapeSvg::TakeFillOpacity(bytes);
            pixels = KraShapeSvg::RenderSvg(bytes, width_, height_);
            const std::string_view markup(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            if (markup.find("<text") != std::string_view::npos)
                textData = KraShapeSvg::ParseText(bytes, width_, height_);
            // A vector layer's pixels hold its fill opacity, as the shape
            // rasteriser draws them.
            for (size_t i = 3; !textData && fillOpacity < 1 && i < pixels.size(); i += 4)
                pixels[i] = static_cast<uint8_t>(std::lround(pixels[i] * fillOpacity));
        } else {
            pixels = TakeCanvas(4);
            PlaceImage(bytes, info.X, info.Y, pixels);
        }
        if (std::optional<std::string> note = ApplyProfileTransfer(info.Profile, pixels)) notes.push_back(*note);
        auto layer = NewCanvasLayer(info, std::move(pixels));
        ApplyCommon(*layer, info);
        for (std::string& note : notes) AddNote(*layer, std::move(note));
        if (shape) {
            layer->FillOpacity = fillOpacity;
            if (textData) {
                layer->Type = LayerType::Text;
                layer->Data = std::move(*textData);
            } else {
                layer->Type = LayerType::Vector;
                layer->Data = VectorData{KraShapeSvg::ParseShapes(bytes, width_, height_)};
                // The SVG as read stays with the layer.
                layer->AdjustmentRawKey = std::array<uint8_t, 4>{'s', 'v', 'g', ' '};
                layer->AdjustmentRawData = std::move(bytes);
            }
        }
        ApplyLayerStyles(*layer, info);
        // The shapes are drawn by the editor's renderer; a file from this
        // system brings their pixels along.
        RestoreSidecars(*layer, info);
        return layer;
    }

    void PlaceImage(std::span<const uint8_t> bytes, int32_t x, int32_t y, std::vector<uint8_t>& canvas) const {
        RgbaImage image;
        try {
            image = ImageCodecs::LoadRgba(bytes, "png");
        } catch (const Exception&) {
            return;
        }
        for (int64_t row = 0; row < image.Height; ++row) {
            const int64_t cy = int64_t{y} + row;
            if (cy < 0 || cy >= height_) continue;
            for (int64_t column = 0; column < image.Width; ++column) {
                const int64_t cx = int64_t{x} + column;
                if (cx < 0 || cx >= width_) continue;
                std::copy_n(image.Rgba.begin() + (row * image.Width + column) * 4, 4,
                            canvas.begin() + (cy * width_ + cx) * 4);
            }
        }
    }

    // A transparency mask keeps its pixels as its pixel selection; files
    // from earlier versions of this system keep them under the mask's own
    // file name.
    void AttachMask(Layer& layer, const KritaLayerInfo& info) {
        std::string selection = info.FileName + ".pixelselection";
        std::optional<std::string> entry = archive_.FirstEndingWith("/" + selection);
        if (!entry) {
            entry = FindKritaLayerFile(archive_, info.FileName, info.NodeType);
            selection = info.FileName;
        }
        if (!entry) {
            AddNote(layer, std::string(KraImportNotes::MaskMissing) + info.Name);
            return;
        }
        bool damaged = false;
        std::optional<std::vector<uint8_t>> mask;
        try {
            mask = DecodeSingle(*entry, info.X, info.Y, DefaultPixel(selection), damaged);
        } catch (const ZamoException&) {
            // A mask that cannot be read is dropped, as the layer is whole
            // without it.
            damaged = true;
        }
        if (damaged) AddNote(layer, std::string(KraImportNotes::PixelsDamaged) + info.Name);
        if (!mask) return;
        layer.Mask = std::move(*mask);
        layer.MaskBounds = LayerMaskBounds{0, 0, height_, width_};
        layer.MaskDefaultColor = 0;
        layer.MaskDisabled = !info.Visible;
        // Krita draws a group that passes through without its mask; the
        // mask is kept, switched off, so the group draws as it did there.
        if (layer.IsGroup && layer.BlendMode == BlendMode::PassThrough && !layer.MaskDisabled) {
            layer.MaskDisabled = true;
            AddNote(layer, std::string(KraImportNotes::MaskOnPassThrough) + layer.Name);
        }
    }

    // The styles of the archive's layer-style library by identifier. A
    // library that cannot be read, wholly or in part, costs only the styles
    // it held, with a note on the document.
    void LoadAslStyles(KraImportResult& result) {
        const std::optional<std::string> entry = archive_.FirstEndingWith("layerstyles.asl");
        if (!entry) return;
        KraAslLibrary library;
        try {
            library = KraEffectReader::ReadAslStyles(archive_.Read(*entry, MaxMaindocBytes));
        } catch (const Exception&) {
            library.Styles.clear();
            library.Damaged = true;
        }
        if (library.Damaged) result.ImportNotes.push_back(std::string(KraImportNotes::StylesDamaged) + *entry);
        for (KraAslStyleEntry& style : library.Styles)
            if (style.IsUsable()) styles_[style.Uuid] = std::move(style);
    }

    // A layer naming a style takes its effects; one whose style is not in
    // the library keeps none and says so. The effects are the layer's only
    // copy of its style: the compositor draws a layer's effects and its
    // style records alike, so records beside them would draw every effect
    // twice. Effects are editable objects, so a second layer naming the same
    // style gets copies rather than the first layer's.
    void ApplyLayerStyles(Layer& layer, const KritaLayerInfo& info) {
        if (info.LayerStyleUuid.empty()) return;
        const auto style = styles_.find(info.LayerStyleUuid);
        if (style == styles_.end()) {
            AddNote(layer, std::string(KraImportNotes::StyleMissing) + info.LayerStyleUuid);
            return;
        }
        if (!usedStyles_.insert(info.LayerStyleUuid).second)
            for (auto& effect : style->second.Effects) effect = effect->CloneWithAngle(effect->Angle());
        layer.Effects = style->second.Effects;
        for (const auto& [index, placement] : style->second.OwnPlacements)
            ownPlacements_[layer.Effects[index].get()] = placement;
    }

    void LoadSidecarManifest() {
        const std::optional<std::string> entry = archive_.FirstEndingWith("durv_sidecar_manifest.json");
        if (!entry) return;
        try {
            const std::vector<uint8_t> bytes = archive_.Read(*entry, MaxMaindocBytes);
            const JsonValue root =
                ParseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            const JsonValue* entries = root.IsObject() ? root.Find("entries") : nullptr;
            if (!entries || !entries->IsArray()) return;
            for (const JsonValue& item : entries->Items()) {
                if (!item.IsObject()) continue;
                const JsonValue* file = item.Find("kra_filename");
                const JsonValue* id = item.Find("layer_id");
                if (!file || !file->IsString() || file->GetString().empty() || !id || !id->IsNumber()) continue;
                // Written unsigned; older files may hold a signed value.
                std::optional<uint64_t> value = id->TryGetUInt64();
                if (!value)
                    if (const std::optional<int64_t> signedValue = id->TryGetInt64())
                        value = static_cast<uint64_t>(*signedValue);
                if (value) sidecarKeys_[file->GetString()] = "durv_layer_" + std::to_string(*value);
            }
        } catch (const Exception&) {
            // An unreadable manifest only costs the exact restore.
        }
    }

    std::optional<std::vector<uint8_t>> Sidecar(const std::string& key, const std::string& fileName,
                                                std::string_view extension, uint64_t maxBytes) const {
        std::optional<std::string> name = archive_.FirstEndingWith("/" + key + std::string(extension));
        if (!name) name = archive_.FirstEndingWith("/" + fileName + std::string(extension));
        if (!name) return std::nullopt;
        try {
            return archive_.Read(*name, maxBytes);
        } catch (const ZamoException&) {
            return std::nullopt;
        }
    }

    void RestoreSidecars(Layer& layer, const KritaLayerInfo& info) {
        const auto known = sidecarKeys_.find(info.FileName);
        const std::string key = known != sidecarKeys_.end() ? known->second : "durv_layer_" + std::to_string(layer.Id);
        const uint64_t canvas = CanvasBytes(4);
        if (auto raw = Sidecar(key, info.FileName, ".durvraw", canvas); raw && raw->size() == canvas) {
            layer.Pixels = std::move(*raw);
            layer.MarkContentChanged();
        }
        const uint64_t mapBytes = CanvasBytes(1);
        // The maps hold one byte per layer pixel; others would be misread.
        if (auto map = Sidecar(key, info.FileName, ".durvheightmap", mapBytes); map && map->size() == mapBytes)
            layer.Heightmap = std::move(*map);
        if (auto text = Sidecar(key, info.FileName, ".durvimpasto", 4096)) {
            const std::vector<std::string_view> words = Words(*text);
            if (words.size() >= 3) {
                layer.ImpastoDepth = ParseFloat(words[0]).value_or(0);
                layer.ImpastoAngle = ParseFloat(words[1]).value_or(0);
                layer.ImpastoAltitude = ParseFloat(words[2]).value_or(0);
            }
        }
        if (auto map = Sidecar(key, info.FileName, ".durvwetness", mapBytes); map && map->size() == mapBytes)
            layer.WetnessMap = std::move(*map);
        if (auto text = Sidecar(key, info.FileName, ".durvphysics", 4096)) {
            const std::vector<std::string_view> words = Words(*text);
            if (!words.empty()) {
                if (const std::optional<int64_t> ms = KraText::ParseInteger(words[0])) layer.WetnessUpdatedUnixMs = *ms;
            }
            if (words.size() >= 2)
                if (const std::optional<float> halfLife = ParseFloat(words[1])) layer.DryingHalfLifeSecs = *halfLife;
        }
        if (auto text = Sidecar(key, info.FileName, ".durvtext", MaxMaindocBytes)) RestoreText(layer, *text);
        // The gamma a text layer's edges mix at, where it is not 1.
        if (auto text = Sidecar(key, info.FileName, ".durvtextgamma", 64); text && layer.Type == LayerType::Text) {
            const std::optional<float> gamma =
                ParseFloat(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
            if (gamma && *gamma >= 0.1f && *gamma <= 10.0f) layer.TextEdgeGamma = *gamma;
        }
    }

    // A text layer this system wrote as its pixels (its font missing where
    // it was written) comes back as text; an unreadable one stays pixels.
    static void RestoreText(Layer& layer, const std::vector<uint8_t>& bytes) {
        const std::string_view json(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        try {
            const JsonValue root = ParseJson(json);
            const JsonValue* data = root.IsObject() ? root.Find("text_data") : nullptr;
            const JsonValue* fill = root.IsObject() ? root.Find("fill_opacity") : nullptr;
            if (!data) return;
            const NativeJson::JsonPath path(json);
            std::optional<TextData> text = NativeJson::ReadTextData(*data, path.Member("text_data"));
            if (!text) return;
            const float opacity = fill ? NativeJson::ReadFloat(*fill, path.Member("fill_opacity")) : 1.0f;
            layer.FillOpacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
            // Its pixels lie over the canvas from its corner, as a shape
            // layer's text does: the renderer lays the offsets anew.
            text->OffsetX = text->OffsetY = 0;
            layer.Type = LayerType::Text;
            layer.Data = std::move(*text);
        } catch (const Exception&) {}
    }

    void ReadDocumentSelection(const pugi::xml_node& root, KraImportResult& result) {
        if (width_ == 0 || height_ == 0) return;
        const pugi::xml_node layers = FirstChild(FirstChild(root, "IMAGE"), "layers");
        if (!layers) return;
        for (pugi::xml_node child = layers.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element ||
                std::string_view(child.attribute("nodetype").value()) != "selectionmask")
                continue;
            const std::string fileName = child.attribute("filename").value();
            std::string name = child.attribute("name") ? child.attribute("name").value() : fileName;
            if (!child.attribute("name") && fileName.empty()) name = "selection";
            if (!FlagAttr(child, "active") || result.Selection) {
                result.ImportNotes.push_back(std::string(KraImportNotes::SelectionInactive) + name);
                continue;
            }
            if (fileName.empty()) continue;
            std::optional<std::vector<uint8_t>> selection;
            if (const auto entry = archive_.FirstEndingWith(fileName + ".pixelselection")) {
                bool damaged = false;
                try {
                    selection = DecodeSingle(*entry, 0, 0, DefaultPixel(fileName + ".pixelselection"), damaged);
                } catch (const ZamoException&) {
                    selection.reset();
                }
            }
            if (selection) {
                result.Selection = std::move(selection);
            } else {
                result.ImportNotes.push_back(std::string(KraImportNotes::SelectionMissingPayload) + name);
            }
        }
    }

    const KraArchiveReader& archive_;
    const KraImportLimits& limits_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint64_t used_ = 0;
    std::map<std::string, std::string> sidecarKeys_;
    std::map<std::string, KraAslStyleEntry, std::less<>> styles_;
    // The placements the overlays of this system were made with (the file
    // is one of ours), until their layers' boxes are known.
    std::map<const LayerEffect*, KraGradientPlacement::Placement> ownPlacements_;
    std::set<std::string> usedStyles_;
    std::vector<std::pair<std::string, std::string>> patternResources_;
};

}  // namespace

KraImportResult ImportKraDocumentFromBytes(std::span<const uint8_t> bytes, const KraImportLimits& limits) {
    const KraArchiveReader archive(bytes);
    return Reader(archive, limits).Import();
}

KraImportResult ImportKraDocument(const std::filesystem::path& path, const KraImportLimits& limits) {
    return ImportKraDocumentFromBytes(ReadFileBytes(path, MaxArchiveBytes), limits);
}

uint8_t LinearToSrgb(uint8_t value) {
    double c = value / 255.0;
    c = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::clamp(std::nearbyint(c * 255), 0.0, 255.0));
}

}  // namespace zamo::kra::KraImporter
