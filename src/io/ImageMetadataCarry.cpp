#include "io/ImageMetadataCarry.h"

#include <webp/mux.h>
#include <zlib.h>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/Unicode.h"
#include "io/Exiv2Setup.h"
#include "io/png/PngCodec.h"

namespace zamo::ImageMetadataCarry {
namespace {

bool HoldsMetadata(std::string_view extension) {
    const std::string ext = ToLowerInvariant(extension);
    return ext == "jpg" || ext == "jpeg" || ext == "png" || ext == "tif" || ext == "tiff" || ext == "webp";
}

// Tags of the first image directory that describe how a TIFF stores its
// pixels (or point at other records): the writer of the new file sets its
// own, and a copy of the source's would describe pixels that are not there.
constexpr std::array<std::string_view, 31> LayoutTags = {"NewSubfileType",
                                                         "SubfileType",
                                                         "ImageWidth",
                                                         "ImageLength",
                                                         "BitsPerSample",
                                                         "Compression",
                                                         "PhotometricInterpretation",
                                                         "Thresholding",
                                                         "CellWidth",
                                                         "CellLength",
                                                         "FillOrder",
                                                         "StripOffsets",
                                                         "SamplesPerPixel",
                                                         "RowsPerStrip",
                                                         "StripByteCounts",
                                                         "PlanarConfiguration",
                                                         "Predictor",
                                                         "TileWidth",
                                                         "TileLength",
                                                         "TileOffsets",
                                                         "TileByteCounts",
                                                         "SubIFDs",
                                                         "ExtraSamples",
                                                         "SampleFormat",
                                                         "JPEGTables",
                                                         "InterColorProfile",
                                                         "XMLPacket",
                                                         "IPTCNAA",
                                                         "ImageResources",
                                                         "ExifTag",
                                                         "GPSTag"};

bool Carried(const Exiv2::Exifdatum& datum) {
    const std::string group = datum.groupName();
    if (group == "Image") {
        const std::string tag = datum.tagName();
        return std::find(LayoutTags.begin(), LayoutTags.end(), tag) == LayoutTags.end();
    }
    if (group == "Photo") return datum.tagName() != "InteroperabilityTag";
    // The preview picture (IFD1) and further images' directories describe
    // pictures the new file does not hold.
    return group == "GPSInfo" || group == "Iop" || group == "MakerNote" || Exiv2::ExifTags::isMakerGroup(group);
}

template <typename Data, typename Key, typename Value>
void ReplaceIfPresent(Data& data, const char* key, const Value& value) {
    if (data.findKey(Key(key)) != data.end()) data[key] = value;
}

Exiv2::ExifData CarriedExif(const Exiv2::ExifData& source, const PixelChange& change, bool resetOrientation) {
    Exiv2::ExifData exif;
    for (const Exiv2::Exifdatum& datum : source)
        if (Carried(datum)) exif.add(datum);
    if (resetOrientation)
        ReplaceIfPresent<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Image.Orientation", uint16_t{1});
    ReplaceIfPresent<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Photo.PixelXDimension",
                                                      static_cast<uint32_t>(change.Width));
    ReplaceIfPresent<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Photo.PixelYDimension",
                                                      static_cast<uint32_t>(change.Height));
    if (change.ResolutionPpi > 0 && !exif.empty()) {
        // In hundredths, as cameras write it; a TIFF's own resolution tags
        // are these too, so they are set even where the source had none.
        const auto hundredths = static_cast<int32_t>(std::clamp(std::round(change.ResolutionPpi * 100), 1.0, 2e9));
        const Exiv2::URational ppi{static_cast<uint32_t>(hundredths), 100};
        exif["Exif.Image.XResolution"] = ppi;
        exif["Exif.Image.YResolution"] = ppi;
        exif["Exif.Image.ResolutionUnit"] = uint16_t{2};
    }
    return exif;
}

Exiv2::XmpData CarriedXmp(const Exiv2::XmpData& source, const PixelChange& change, bool resetOrientation) {
    Exiv2::XmpData xmp = source;
    if (resetOrientation) ReplaceIfPresent<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.tiff.Orientation", "1");
    const std::string width = std::to_string(change.Width), height = std::to_string(change.Height);
    for (const char* key : {"Xmp.exif.PixelXDimension", "Xmp.tiff.ImageWidth"})
        ReplaceIfPresent<Exiv2::XmpData, Exiv2::XmpKey>(xmp, key, width);
    for (const char* key : {"Xmp.exif.PixelYDimension", "Xmp.tiff.ImageLength"})
        ReplaceIfPresent<Exiv2::XmpData, Exiv2::XmpKey>(xmp, key, height);
    return xmp;
}

// The file exiv2 wrote, copied once out of its memory (a photo's file is
// not zero-filled first, then read into).
std::vector<uint8_t> Contents(Exiv2::BasicIo& io) {
    if (io.open() != 0) throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, io.path());
    const Exiv2::byte* data = io.mmap();
    std::vector<uint8_t> bytes(data, data + io.size());
    io.munmap();
    io.close();
    return bytes;
}

// exiv2 writes a PNG's profile under an empty name, which libpng (and the
// readers built on it) refuse; the chunk goes here instead, right after the
// header as the format wants it before the pixels.
std::vector<uint8_t> WithPngProfile(std::vector<uint8_t> png, std::span<const uint8_t> profile) {
    constexpr size_t HeaderEnd = 8 + 12 + 13;
    if (png.size() < HeaderEnd || std::memcmp(png.data() + 12, "IHDR", 4) != 0)
        throw std::runtime_error("the PNG has no header");
    uLongf packedSize = compressBound(static_cast<uLong>(profile.size()));
    std::vector<uint8_t> data = {'I', 'C', 'C', ' ', 'P', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0};
    const size_t at = data.size();
    data.resize(at + packedSize);
    if (compress2(data.data() + at, &packedSize, profile.data(), static_cast<uLong>(profile.size()), 9) != Z_OK)
        throw std::runtime_error("the colour profile could not be compressed");
    data.resize(at + packedSize);
    std::vector<uint8_t> chunk;
    PngCodec::WriteChunk(chunk, "iCCP", data);
    png.insert(png.begin() + HeaderEnd, chunk.begin(), chunk.end());
    return png;
}

// What goes into the new file.
struct Records {
    Exiv2::ExifData Exif;
    Exiv2::IptcData Iptc;
    Exiv2::XmpData Xmp;
    std::vector<uint8_t> Profile;
};

std::vector<uint8_t> WriteThroughExiv2(const std::vector<uint8_t>& encoded, const Records& records) {
    const auto to = Exiv2::ImageFactory::open(encoded.data(), static_cast<long>(encoded.size()));
    to->readMetadata();
    const auto writes = [&](Exiv2::MetadataId kind) {
        return (Exiv2::ImageFactory::checkMode(to->imageType(), kind) & Exiv2::amWrite) != 0;
    };
    // Without camera data to carry, a TIFF keeps the tags its writer set
    // (its resolution among them), which exiv2 reads as EXIF.
    if (writes(Exiv2::mdExif) && !records.Exif.empty()) to->setExifData(records.Exif);
    if (writes(Exiv2::mdIptc)) to->setIptcData(records.Iptc);
    if (writes(Exiv2::mdXmp)) to->setXmpData(records.Xmp);
    const bool png = to->imageType() == Exiv2::ImageType::png;
    if (!records.Profile.empty() && !png) {
        Exiv2::DataBuf profile(records.Profile.data(), static_cast<long>(records.Profile.size()));
        to->setIccProfile(profile);
    }
    to->writeMetadata();
    std::vector<uint8_t> bytes = Contents(to->io());
    return png && !records.Profile.empty() ? WithPngProfile(std::move(bytes), records.Profile) : bytes;
}

// exiv2's WebP writer files a profile under the wrong chunk name, which
// leaves a file no reader opens; libwebp's own container writer puts each
// record in its chunk and sets the extended header's flags.
std::vector<uint8_t> WriteWebp(const std::vector<uint8_t>& encoded, const Records& records) {
    std::unique_ptr<WebPMux, void (*)(WebPMux*)> mux(nullptr, WebPMuxDelete);
    const WebPData image{encoded.data(), encoded.size()};
    mux.reset(WebPMuxCreate(&image, 1));
    if (!mux) throw std::runtime_error("the WebP container could not be read");
    Exiv2::Blob exif;
    if (!records.Exif.empty()) Exiv2::ExifParser::encode(exif, Exiv2::littleEndian, records.Exif);
    std::string xmp;
    if (!records.Xmp.empty() && Exiv2::XmpParser::encode(xmp, records.Xmp) != 0) xmp.clear();
    const auto put = [&](const char* fourcc, const uint8_t* bytes, size_t size) {
        if (size == 0) return;
        const WebPData chunk{bytes, size};
        if (WebPMuxSetChunk(mux.get(), fourcc, &chunk, 1) != WEBP_MUX_OK)
            throw std::runtime_error(std::string("the WebP ") + fourcc + " chunk could not be written");
    };
    put("ICCP", records.Profile.data(), records.Profile.size());
    put("EXIF", exif.data(), exif.size());
    put("XMP ", reinterpret_cast<const uint8_t*>(xmp.data()), xmp.size());
    WebPData assembled{};
    if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK)
        throw std::runtime_error("the WebP container could not be written");
    std::vector<uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    return bytes;
}

// The pixels written are colour ones: a grey or CMYK profile (whose header
// names its colour space at byte 16) would misdescribe them.
bool DescribesColour(std::span<const uint8_t> profile) {
    return profile.size() >= 20 && std::memcmp(profile.data() + 16, "RGB ", 4) == 0;
}

std::vector<uint8_t> Write(const std::vector<uint8_t>& encoded, std::string_view extension, const Records& records) {
    return ToLowerInvariant(extension) == "webp" ? WriteWebp(encoded, records) : WriteThroughExiv2(encoded, records);
}

}  // namespace

std::vector<uint8_t> WithProfile(std::vector<uint8_t> encoded, std::string_view extension,
                                 std::span<const uint8_t> profile) {
    if (!HoldsMetadata(extension) || encoded.size() > LONG_MAX || !DescribesColour(profile)) return encoded;
    InitialiseExiv2();
    try {
        Records records;
        records.Profile.assign(profile.begin(), profile.end());
        return Write(encoded, extension, records);
    } catch (const std::exception&) {
        return encoded;
    }
}

std::vector<uint8_t> CarryOver(const std::filesystem::path& source, std::vector<uint8_t> encoded,
                               std::string_view extension, const PixelChange& change) {
    if (!HoldsMetadata(extension) || encoded.size() > LONG_MAX) return encoded;
    InitialiseExiv2();
    try {
        const auto from = Exiv2::ImageFactory::open(source.string());
        from->readMetadata();
        const bool icc = from->iccProfileDefined();
        if (from->exifData().empty() && from->iptcData().empty() && from->xmpData().empty() && !icc) return encoded;
        // The TIFF and JPEG readers hand the pixels over as the file's
        // orientation shows them; the other readers as they are stored.
        const bool resetOrientation = change.Reoriented || from->imageType() == Exiv2::ImageType::tiff ||
                                      from->imageType() == Exiv2::ImageType::jpeg;
        Records records{CarriedExif(from->exifData(), change, resetOrientation),
                        from->iptcData(),
                        CarriedXmp(from->xmpData(), change, resetOrientation),
                        {}};
        if (const Exiv2::DataBuf* profile = icc ? from->iccProfile() : nullptr;
            profile && DescribesColour({profile->pData_, static_cast<size_t>(profile->size_)}))
            records.Profile.assign(profile->pData_, profile->pData_ + profile->size_);
        return Write(encoded, extension, records);
    } catch (const std::exception&) {
        // exiv2's own errors and the standard library's it lets out: the
        // picture is still written, without what could not be carried.
        return encoded;
    }
}

}  // namespace zamo::ImageMetadataCarry
