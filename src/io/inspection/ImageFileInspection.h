#pragma once

#include <string_view>

#include "io/inspection/FileInspection.h"
#include "io/inspection/IKraLayerImporter.h"

namespace zamo::ImageFileInspection {

// What can be learned about an image file without opening it as a document:
// file-system facts, the container, the picture's size, depth, channels,
// alpha and resolution, and metadata rows. The extension alone chooses the
// route: native documents ("zamo", "durv", "dq") are loaded, "kra" files go
// to the KRA importer (a KRA file without one is reported as unreadable),
// "psd" and "psb" files are read as PSD, and every other file is recognised
// by its bytes (a TGA file, which has no signature, by its extension) as a
// raster container: its own decoder reads the header, and exiv2 the
// metadata of the containers that carry it.
//
// Never fails for a bad or unreadable file: every problem becomes a
// warning. Only running out of memory ends it with std::bad_alloc.
FileInspection Inspect(std::string_view path, const IKraLayerImporter* kra = nullptr);

}  // namespace zamo::ImageFileInspection
