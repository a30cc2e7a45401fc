#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/Files.h"

// SVG markup moved between text and files or payloads: plain ".svg" and
// gzip-compressed ".svgz" (decided by the name alone, never by sniffing).
// Every read is bounded, the decompressed size of ".svgz" data included.
namespace zamo::SvgMarkupReader {

inline constexpr int64_t MaxBytes = 12582912;

// True when the name or extension ends in ".svgz" (ASCII case ignored).
bool IsCompressedName(std::string_view fileNameOrExtension);

// The markup of a file. Plain files are decoded with byte-order-mark
// detection (UTF-8, UTF-16, UTF-32); ".svgz" data is UTF-8 and keeps a
// leading mark as U+FEFF. Invalid UTF-8 becomes U+FFFD. A stop request
// ends the read with OperationCanceledError. Too large: FormatError.
std::string Read(const std::filesystem::path& path, std::stop_token stop = {});

// The markup of a payload; gzip data when the name ends in ".svgz".
std::string ReadFromBytes(std::span<const uint8_t> bytes, std::optional<std::string_view> fileNameOrExtension);

// Writes the markup as UTF-8 without a mark, gzip-compressed for ".svgz",
// through a temporary file, so a failed write leaves the old file intact.
void Write(std::string_view markup, const std::filesystem::path& path);

// Writes the markup into the sink, gzip-compressed (complete with its
// trailer) when the name ends in ".svgz".
void WriteToStream(std::string_view markup, OutputSink& target, std::string_view fileNameOrExtension);

}  // namespace zamo::SvgMarkupReader
