/*
 * Seals RGBA pixels under a password into one self-describing buffer and opens such buffers again,
 * for a single image or a batch of files. The header bytes are both the parameters for opening the
 * file and part of what the GCM tag covers, so the two directions must agree on offsets and on the
 * order of cipher calls. Both derive a fresh key from the password and the file's own salt, and
 * hold it in a buffer that wipes itself. The batch functions share one loop that turns a file's
 * exception into a failure entry and goes on, while a bad password argument or output folder stops
 * the batch before its first file.
 */
#include "io/ImageEncryption.h"

#include <cstring>
#include <limits>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/Unicode.h"
#include "io/ImageCodecs.h"
#include "io/IoFacade.h"

namespace zamo::ImageEncryption {
namespace {

constexpr char Magic[] = "ZAMO_ENC";
constexpr char LegacyMagic[] = "DURV_ENC";
constexpr size_t SaltSize = 16, NonceSize = 12, TagSize = 16, KeySize = 32;
// Offsets follow from the sizes: salt at 24 to 39, nonce at 40 to 51, tag at 52 to 67, pixels from
// 68, which is PreambleSize. Changing a size moves everything after it and makes existing files
// unreadable.
constexpr size_t SaltAt = 24, NonceAt = 40, TagAt = 52;
// Largest slice handed to one cipher update (the API counts in int).
constexpr size_t CipherChunk = size_t{1} << 30;

// One text for every failure from key derivation to the tag check, because GCM cannot tell a wrong
// password from altered bytes: both end in a tag that does not match.
constexpr const char* DecryptFailure = "Failed to decrypt image: invalid password or corrupted data.";

// Key material and plaintext copies are wiped when they go out of scope.
class SecretBytes {
public:
    explicit SecretBytes(size_t size) : bytes_(size) {}
    ~SecretBytes() { Wipe(); }
    // A copy would be a second buffer of secret bytes with a lifetime of its own. Deleting the
    // copy operations also keeps the compiler from adding moves.
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    uint8_t* data() { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }
    // Hands the bytes to the caller without copying. The moved-from vector is empty, so the
    // destructor wipes nothing and the caller takes over the duty to clear them.
    std::vector<uint8_t> Release() { return std::move(bytes_); }
    void Wipe() {
        // OPENSSL_cleanse is used because the compiler may drop a plain memset on memory that is
        // about to be freed.
        if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
    }

private:
    std::vector<uint8_t> bytes_;
};

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

void RequirePassword(std::string_view password) {
    if (password.empty()) throw ZamoException("Password cannot be null or empty.");
}

// Repeatable for the same password, salt and count, which is how decryption regains the key
// without it being stored. The key must have room for KeySize bytes.
void DeriveKey(std::string_view password, const uint8_t* salt, int32_t iterations, SecretBytes& key) {
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(SaltSize),
                          iterations, EVP_sha256(), static_cast<int>(KeySize), key.data()) != 1)
        throw ZamoException("Key derivation failed.");
}

// Runs the cipher over `length` bytes in slices the API can take.
bool Update(EVP_CIPHER_CTX* ctx, bool encrypt, const uint8_t* in, uint8_t* out, size_t length) {
    // With 2.5 GiB the slices are 1, 1 and 0.5 GiB. The context carries the cipher state across
    // calls, so the result equals that of one long update; a length of 0 succeeds without a call.
    for (size_t done = 0; done < length;) {
        const size_t n = std::min(CipherChunk, length - done);
        int written = 0;
        const int ok = encrypt ? EVP_EncryptUpdate(ctx, out + done, &written, in + done, static_cast<int>(n))
                               : EVP_DecryptUpdate(ctx, out + done, &written, in + done, static_cast<int>(n));
        // GCM works as a stream and returns as many bytes as it takes. Anything else would put the
        // next slice at the wrong offset.
        if (ok != 1 || static_cast<size_t>(written) != n) return false;
        done += n;
    }
    return true;
}

// Widening before the multiplication matters: 65536 x 65536 gives 17179869184 bytes here, where
// 32-bit arithmetic would wrap to 0.
uint64_t PixelBytes(uint32_t width, uint32_t height) { return uint64_t{width} * uint64_t{height} * 4; }

std::string FileName(const std::filesystem::path& path) { return path.filename().string(); }

}  // namespace

std::vector<uint8_t> EncryptImage(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                  std::string_view password, int32_t iterations) {
    RequirePassword(password);
    if (width == 0 || height == 0) throw ZamoException("Image dimensions must be greater than zero.");
    const uint64_t expected = PixelBytes(width, height);
    if (rgba.size() != expected)
        throw ZamoException("RGBA buffer size mismatch: expected " + std::to_string(expected) + " bytes, got " +
                            std::to_string(rgba.size()) + " bytes.");
    if (iterations < 1 || iterations > MaxIterations)
        throw ArgumentOutOfRangeError("iterations",
                                      "The iteration count must be in 1.." + std::to_string(MaxIterations) + ".");

    // Ciphertext is as long as the pixels, so the whole file is sized once and encrypted straight
    // into place. A 2 x 3 image takes 68 + 24 = 92 bytes.
    std::vector<uint8_t> file(PreambleSize + rgba.size());
    std::memcpy(file.data(), Magic, 8);
    StoreU32LE(file.data() + 8, 1);
    StoreU32LE(file.data() + 12, static_cast<uint32_t>(iterations));
    StoreU32LE(file.data() + 16, width);
    StoreU32LE(file.data() + 20, height);
    // Salt and nonce are drawn anew for every call, so the same image and password give a
    // different file each time. GCM loses its protection if a nonce is repeated under one key.
    if (RAND_bytes(file.data() + SaltAt, SaltSize) != 1 || RAND_bytes(file.data() + NonceAt, NonceSize) != 1)
        throw ZamoException("The system's random source is not available.");

    SecretBytes key(KeySize);
    DeriveKey(password, file.data() + SaltAt, iterations, key);
    Cipher ctx(EVP_CIPHER_CTX_new());
    // The order is fixed: choose the cipher, set the nonce length, then give key and nonce, then
    // the header as associated data (null output), then the pixels. The tag exists only after the
    // final call, which for GCM writes no bytes, so its pointer just past the buffer is never
    // written through.
    int aadWritten = 0, finalWritten = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), file.data() + NonceAt) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &aadWritten, file.data(), HeaderSize) != 1 ||
        !Update(ctx.get(), true, rgba.data(), file.data() + PreambleSize, rgba.size()) ||
        EVP_EncryptFinal_ex(ctx.get(), file.data() + PreambleSize + rgba.size(), &finalWritten) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, file.data() + TagAt) != 1)
        throw ZamoException("Encryption failed.");
    return file;
}

RgbaImage DecryptImage(std::span<const uint8_t> fileBytes, std::string_view password) {
    RequirePassword(password);
    if (fileBytes.size() < PreambleSize) throw ZamoException("Invalid or truncated encrypted image file.");
    const uint8_t* f = fileBytes.data();
    if (std::memcmp(f, Magic, 8) != 0 && std::memcmp(f, LegacyMagic, 8) != 0)
        throw ZamoException("Not a valid Zamo or legacy ZAMO encrypted image file (invalid magic signature).");
    const auto version = static_cast<int32_t>(LoadU32LE(f + 8));
    if (version != 1) throw ZamoException("Unsupported encrypted image version: " + std::to_string(version) + ".");
    // Compared unsigned, so a stored 0xFFFFFFFF is refused as too large, though the message prints
    // it as -1. The bound has to come before key derivation, since the header is authenticated
    // only once the key exists.
    const uint32_t iterations = LoadU32LE(f + 12);
    if (iterations == 0 || iterations > static_cast<uint32_t>(MaxIterations))
        throw ZamoException(
            "Invalid or out-of-range iteration count: " + std::to_string(static_cast<int32_t>(iterations)) + ".");
    const uint32_t width = LoadU32LE(f + 16), height = LoadU32LE(f + 20);
    if (width == 0 || height == 0)
        throw ZamoException("Corrupted encrypted image: width and height must be greater than zero.");
    const uint64_t expected = PreambleSize + PixelBytes(width, height);
    // The size must match exactly: trailing bytes are refused as well as missing ones. For 2 x 3
    // pixels only 92 bytes pass.
    if (fileBytes.size() != expected)
        throw ZamoException("Corrupted encrypted image size: expected " + std::to_string(expected) + " bytes, got " +
                            std::to_string(fileBytes.size()) + " bytes.");
    // A buffer of this size already sits in memory, so both sides fit an int32
    // only when the product does; anything larger cannot be described.
    if (width > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
        height > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        throw ZamoException("Corrupted encrypted image: the dimensions are too large.");

    const size_t length = fileBytes.size() - PreambleSize;
    SecretBytes plain(length);
    // The key lives only inside this lambda, so it is wiped on return or exception, before the
    // outcome is looked at.
    auto decrypt = [&] {
        SecretBytes key(KeySize);
        DeriveKey(password, f + SaltAt, static_cast<int32_t>(iterations), key);
        Cipher ctx(EVP_CIPHER_CTX_new());
        uint8_t tag[TagSize];
        // The control call takes a non-const pointer, so the tag is copied out of the read-only
        // input.
        std::memcpy(tag, f + TagAt, TagSize);
        int aadWritten = 0, finalWritten = 0;
        uint8_t finalBlock[16];
        // The chain stops at the first failing step. The header is fed exactly as stored, legacy
        // magic included, because those bytes are what the tag was computed over. The tag must be
        // set before the final call, which is the one that verifies it.
        return ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
               EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
               EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), f + NonceAt) == 1 &&
               EVP_DecryptUpdate(ctx.get(), nullptr, &aadWritten, f, HeaderSize) == 1 &&
               Update(ctx.get(), false, f + PreambleSize, plain.data(), length) &&
               EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag) == 1 &&
               EVP_DecryptFinal_ex(ctx.get(), finalBlock, &finalWritten) == 1;
    };
    bool authentic = false;
    try {
        authentic = decrypt();
    } catch (...) {
        throw ZamoException(DecryptFailure, std::current_exception());
    }
    // By now the buffer may hold decrypted but unverified pixels. Throwing here destroys it, which
    // wipes them, so no caller sees output whose tag did not match.
    if (!authentic) throw ZamoException(DecryptFailure);
    RgbaImage image;
    image.Rgba = plain.Release();
    image.Width = static_cast<int32_t>(width);
    image.Height = static_cast<int32_t>(height);
    return image;
}

namespace {

// Runs one batch: `convert` turns an input path into the output name and
// bytes; outputs are written without ever replacing an existing file.
template <typename Convert>
BatchEncryptionResult RunBatch(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& folder,
                               std::string_view password, const BatchProgress& progress, Convert convert) {
    RequirePassword(password);
    // Worded here so that the dialog can give it in the user's language;
    // the system's own reason stays as the system gives it.
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) throw ZamoException("Cannot create the output folder '" + folder.string() + "': " + failure.message());
    BatchEncryptionResult result;
    result.Total = static_cast<int32_t>(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string name = FileName(paths[i]);
        try {
            auto [outputName, bytes] = convert(paths[i]);
            const std::filesystem::path output = folder / outputName;
            // The existing target is found only at the write, after the conversion has been paid
            // for. With a.png and a.jpg in one batch, both become a.durv-enc and the second is
            // refused.
            const MoveResult written = AtomicWriteNewFile(output, bytes);
            OPENSSL_cleanse(bytes.data(), bytes.size());
            if (written == MoveResult::TargetExists)
                throw ZamoException("Output file already exists: " + output.string());
            ++result.Succeeded;
        } catch (const std::exception& e) {
            ++result.Failed;
            result.Failures.push_back(name + ": " + e.what());
        }
        // Called after failures too, counting from 1 to Total. It stands outside the try, so an
        // exception from the callback ends the batch.
        if (progress) progress(static_cast<int32_t>(i + 1), result.Total, name);
    }
    return result;
}

std::string ExtensionWithoutDot(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // The test for empty is needed because substr(1) throws on an empty string. "photo.tar.gz"
    // gives "gz", and a name without an extension gives "".
    return ext.empty() ? ext : ext.substr(1);
}

}  // namespace

BatchEncryptionResult BatchEncrypt(const std::vector<std::filesystem::path>& paths,
                                   const std::filesystem::path& outputFolder, std::string_view password,
                                   const BatchProgress& progress, int32_t iterations) {
    return RunBatch(paths, outputFolder, password, progress, [&](const std::filesystem::path& path) {
        auto bytes = ReadFileBytes(path, std::numeric_limits<uint64_t>::max());
        RgbaImage image = ImageCodecs::LoadRgba(bytes, ExtensionWithoutDot(path));
        // A file that ended early is not sealed as if it were whole (the
        // reason is the reader's keyed note).
        if (image.RowsDecoded) throw ZamoException(IoFacade::TruncatedImageNote(*image.RowsDecoded, image.Height));
        auto encrypted = EncryptImage(image.Rgba, static_cast<uint32_t>(image.Width),
                                      static_cast<uint32_t>(image.Height), password, iterations);
        OPENSSL_cleanse(image.Rgba.data(), image.Rgba.size());
        return std::pair(path.stem().string() + ".durv-enc", std::move(encrypted));
    });
}

BatchEncryptionResult BatchDecrypt(const std::vector<std::filesystem::path>& paths,
                                   const std::filesystem::path& outputFolder, std::string_view password,
                                   const BatchProgress& progress) {
    return RunBatch(paths, outputFolder, password, progress, [&](const std::filesystem::path& path) {
        auto bytes = ReadFileBytes(path, std::numeric_limits<uint64_t>::max());
        RgbaImage image = DecryptImage(bytes, password);
        auto png = ImageCodecs::EncodePng(image.Rgba, image.Width, image.Height);
        OPENSSL_cleanse(image.Rgba.data(), image.Rgba.size());
        // "photo.durv-enc" becomes "photo.png", "photo.PNG.durv-enc" stays "photo.PNG", and
        // "photo.jpg.zamo-enc" becomes "photo.jpg.png", since the content is PNG whatever the
        // inner name says.
        std::string name = path.stem().string();
        if (!EndsWithIgnoreCase(name, ".png")) name += ".png";
        return std::pair(std::move(name), std::move(png));
    });
}

}  // namespace zamo::ImageEncryption
