#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/BatchProgress.h"
#include "io/RgbaImage.h"

// Password-encrypted flat images (".zamo-enc", legacy ".durv-enc"): a 24-byte
// header (magic "ZAMO_ENC" or "DURV_ENC", version 1, PBKDF2 iteration count,
// width, height; little-endian), salt, nonce, tag, then the RGBA pixels under
// AES-256-GCM with the header as associated data. The key is
// PBKDF2-HMAC-SHA256 of the UTF-8 password.
namespace zamo::ImageEncryption {

// Iterations new files are written with: a current-strength count for
// PBKDF2-HMAC-SHA256. The header carries the count, so files written with
// fewer iterations still open.
inline constexpr int32_t DefaultIterations = 600000;
// The largest count a file may declare.
inline constexpr int32_t MaxIterations = 5000000;
inline constexpr size_t HeaderSize = 24;
inline constexpr size_t PreambleSize = 68;  // header, salt, nonce and tag

std::vector<uint8_t> EncryptImage(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                  std::string_view password, int32_t iterations = DefaultIterations);

RgbaImage DecryptImage(std::span<const uint8_t> fileBytes, std::string_view password);

struct BatchEncryptionResult {
    int32_t Total = 0;
    int32_t Succeeded = 0;
    int32_t Failed = 0;
    // "<file name>: <reason>"; a file that ended early gives its keyed note
    // (FileReadNotes::ImageEndedEarly), for the view to word.
    std::vector<std::string> Failures;
};

// Encrypts every image into outputFolder as "<name>.durv-enc". An output name
// that already exists (another input with the same stem, or an older file)
// is refused for that file, never replaced.
BatchEncryptionResult BatchEncrypt(const std::vector<std::filesystem::path>& paths,
                                   const std::filesystem::path& outputFolder, std::string_view password,
                                   const BatchProgress& progress = {}, int32_t iterations = DefaultIterations);

// Decrypts every file into outputFolder as PNG: the name without its last
// extension, with ".png" added unless it already ends so. Existing files are
// refused for that input, never replaced.
BatchEncryptionResult BatchDecrypt(const std::vector<std::filesystem::path>& paths,
                                   const std::filesystem::path& outputFolder, std::string_view password,
                                   const BatchProgress& progress = {});

}  // namespace zamo::ImageEncryption
