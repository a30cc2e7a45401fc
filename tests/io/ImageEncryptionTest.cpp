/*
 * Checks password-based image encryption in memory through EncryptImage and DecryptImage, on disk
 * through the batch functions, and against an outside decryptor. Tests read and patch the file at
 * fixed offsets: magic at 0, version at 8, iteration count at 12, width at 16, height at 20, salt
 * at 24, nonce at 40, tag at 52 and ciphertext from 68. Pixels supplies repeatable input and
 * DecryptError turns a refusal into text to compare. The tests that touch files share the
 * EncryptionFiles fixture, which gives each test its own directory.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "core/ByteOrder.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "io/ImageCodecs.h"
#include "io/ImageEncryption.h"

namespace zamo {
namespace {

namespace fs = std::filesystem;
using namespace ImageEncryption;

// Few iterations keep the tests quick; the count is carried in the header.
constexpr int32_t Fast = 10;

// The count is in pixels, so Pixels(6 * 5, 2) gives 120 bytes. The standard fixes the output of
// mt19937, so a seed yields the same bytes on every platform.
std::vector<uint8_t> Pixels(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(count * 4);
    for (auto& b : px) b = static_cast<uint8_t>(rng());
    return px;
}

// Only ZamoException becomes text; another exception type escapes and fails the calling test.
// Success gives the marker "no error", which EveryByteIsAuthenticated compares against.
std::string DecryptError(std::span<const uint8_t> file, std::string_view password) {
    try {
        DecryptImage(file, password);
    } catch (const ZamoException& e) {
        return e.what();
    }
    return "no error";
}

TEST(ImageEncryption, RoundTripAndLayout) {
    auto px = Pixels(1, 1);
    auto file = EncryptImage(px, 1, 1, "secret", Fast);
    // 68 bytes come before the pixels and GCM adds no padding, so one RGBA pixel makes 68 + 4 =
    // 72.
    ASSERT_EQ(file.size(), 72u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "ZAMO_ENC");
    EXPECT_EQ(LoadU32LE(file.data() + 8), 1u);
    EXPECT_EQ(LoadU32LE(file.data() + 12), static_cast<uint32_t>(Fast));
    EXPECT_EQ(LoadU32LE(file.data() + 16), 1u);
    EXPECT_EQ(LoadU32LE(file.data() + 20), 1u);
    RgbaImage back = DecryptImage(file, "secret");
    EXPECT_EQ(back.Rgba, px);
    EXPECT_EQ(back.Width, 1);
    EXPECT_EQ(back.Height, 1);

    // Unequal sides make a swap of width and height show up.
    auto larger = Pixels(6 * 5, 2);
    RgbaImage again = DecryptImage(EncryptImage(larger, 6, 5, " ", Fast), " ");  // a password of spaces is fine
    EXPECT_EQ(again.Rgba, larger);
    EXPECT_EQ(again.Width, 6);
    EXPECT_EQ(again.Height, 5);
    // Fresh salt and nonce every time.
    EXPECT_NE(EncryptImage(px, 1, 1, "secret", Fast), file);
}

TEST(ImageEncryption, DefaultIterationCountIsCurrentStrength) {
    // The count is left out here, so the header must carry the default. This test pays for the
    // full key derivation and therefore encrypts just once.
    auto file = EncryptImage(Pixels(1, 3), 1, 1, "pw");
    EXPECT_EQ(LoadU32LE(file.data() + 12), static_cast<uint32_t>(DefaultIterations));
    EXPECT_GE(DefaultIterations, 600000);
}

TEST(ImageEncryption, EncryptRefusals) {
    // Four pixels are 16 bytes, the right size for 2 x 2, so the first case has only its password
    // wrong. A zero side would fail the size check too (0 bytes expected, 16 given), so its
    // message shows that dimensions are checked before size. For 3 x 2 the expected size is 3 * 2
    // * 4 = 24.
    auto px = Pixels(4, 4);
    struct Case {
        uint32_t w, h;
        size_t bytes;
        const char* password;
        const char* message;
    } cases[] = {
        {2, 2, 16, "", "Password cannot be null or empty."},
        {0, 2, 16, "pw", "Image dimensions must be greater than zero."},
        {2, 0, 16, "pw", "Image dimensions must be greater than zero."},
        {3, 2, 16, "pw", "RGBA buffer size mismatch: expected 24 bytes, got 16 bytes."},
    };
    for (const auto& c : cases) {
        try {
            EncryptImage(std::span(px.data(), c.bytes), c.w, c.h, c.password, Fast);
            // Reached only when nothing was thrown. FAIL returns from the test, so later cases do
            // not run after it.
            FAIL() << c.message;
        } catch (const ZamoException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(ImageEncryption, DecryptChecksInOrder) {
    // Two pixels make a file of 68 + 8 = 76 bytes.
    auto good = EncryptImage(Pixels(2, 5), 2, 1, "pw", Fast);
    // Patches one little-endian header field in a copy, so each case starts from the same intact
    // file.
    auto with = [&](size_t at, uint32_t value) {
        auto f = good;
        StoreU32LE(f.data() + at, value);
        return f;
    };
    auto badMagic = good;
    badMagic[3] = 'X';
    // The 67-byte case is one byte short of the part that precedes the pixels. The count -7 is
    // stored as 4294967289 and must be reported as a signed number. Width 3 calls for 68 + 12 = 80
    // bytes against the 76 present. The last count works out to 11, which is in range but derives
    // another key than the 10 used.
    struct Case {
        std::vector<uint8_t> file;
        const char* password;
        std::string message;
    } cases[] = {
        {good, "", "Password cannot be null or empty."},
        {std::vector<uint8_t>(good.begin(), good.begin() + 67), "pw", "Invalid or truncated encrypted image file."},
        {badMagic, "pw", "Not a valid Zamo or legacy ZAMO encrypted image file (invalid magic signature)."},
        {with(8, 2), "pw", "Unsupported encrypted image version: 2."},
        {with(12, 0), "pw", "Invalid or out-of-range iteration count: 0."},
        {with(12, 5000001), "pw", "Invalid or out-of-range iteration count: 5000001."},
        {with(12, static_cast<uint32_t>(-7)), "pw", "Invalid or out-of-range iteration count: -7."},
        {with(16, 0), "pw", "Corrupted encrypted image: width and height must be greater than zero."},
        {with(16, 3), "pw", "Corrupted encrypted image size: expected 80 bytes, got 76 bytes."},
        {good, "wrong", "Failed to decrypt image: invalid password or corrupted data."},
        // A count that passes the checks but is not the one used fails authentication.
        {with(12, 5000000 - 4999989), "pw", "Failed to decrypt image: invalid password or corrupted data."},
    };
    for (const auto& c : cases) EXPECT_EQ(DecryptError(c.file, c.password), c.message);
}

TEST(ImageEncryption, EveryByteIsAuthenticated) {
    auto good = EncryptImage(Pixels(3, 6), 3, 1, "pw", Fast);
    for (size_t i = 0; i < good.size(); ++i) {
        auto f = good;
        // Which check refuses depends on the byte, so only success is ruled out. In the count,
        // flipping byte 12 turns 10 into 11 and fails authentication, while flipping byte 15 gives
        // 16777226, which is out of range.
        f[i] ^= 0x01;
        EXPECT_NE(DecryptError(f, "pw"), "no error") << "byte " << i;
    }
}

TEST(ImageEncryption, LegacyMagicDecrypts) {
    auto px = Pixels(2, 7);
    auto file = EncryptImage(px, 2, 1, "pw", Fast);
    // The magic is authenticated, so a legacy file is made by re-encrypting
    // with the legacy header rather than by patching one.
    std::memcpy(file.data(), "DURV_ENC", 8);
    // This message, and not the one about the magic signature, shows that the legacy magic is
    // recognised and that the tag covers it.
    EXPECT_EQ(DecryptError(file, "pw"), "Failed to decrypt image: invalid password or corrupted data.");
    // Build the legacy file by hand with the same primitives.
    uint8_t key[32];
    // The 16 salt bytes already in the file are reused, so the header and salt stay valid for the
    // key derived here.
    ASSERT_EQ(PKCS5_PBKDF2_HMAC("pw", 2, file.data() + 24, 16, Fast, EVP_sha256(), 32, key), 1);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    // The nonce fills the 12 bytes from 40 to 51, GCM's default length, so no length has to be
    // set.
    ASSERT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, file.data() + 40), 1);
    // A null output buffer marks the input as additional authenticated data: the 24 header bytes,
    // now with the legacy magic. This must come before the pixels are encrypted.
    ASSERT_EQ(EVP_EncryptUpdate(ctx, nullptr, &n, file.data(), 24), 1);
    ASSERT_EQ(EVP_EncryptUpdate(ctx, file.data() + 68, &n, px.data(), static_cast<int>(px.size())), 1);
    // GCM writes no bytes here, but the tag can only be fetched after this call.
    ASSERT_EQ(EVP_EncryptFinal_ex(ctx, file.data() + 68 + px.size(), &n), 1);
    ASSERT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, file.data() + 52), 1);
    EVP_CIPHER_CTX_free(ctx);
    EXPECT_EQ(DecryptImage(file, "pw").Rgba, px);
}

class EncryptionFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps test processes running side by side apart. Only "in" is created,
        // so a test can tell whether a batch made its output directory.
        dir_ = fs::temp_directory_path() / ("zamo-enc-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_ / "in");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        fs::path p = dir_ / "in" / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    fs::path dir_;
};

TEST_F(EncryptionFiles, IndependentImplementationDecryptsOurFile) {
    auto px = Pixels(4 * 3, 8);
    // The password holds the UTF-8 bytes C3 A4, so both implementations must derive the key from
    // the same raw bytes.
    fs::path file = Write("x.zamo-enc", EncryptImage(px, 4, 3, "p\xC3\xA4ss", 1000));
    const std::string command =
        "/usr/bin/python3 " ZAMO_TEST_SOURCE_DIR "/io/decrypt_reference.py '" + file.string() + "' 'p\xC3\xA4ss'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    // The status is zero only if the script also exited cleanly after printing its line.
    ASSERT_EQ(pclose(pipe), 0);
    unsigned char digest[32];
    unsigned int len = 0;
    EVP_Digest(px.data(), px.size(), digest, &len, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned i = 0; i < len; ++i) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", digest[i]);
        hex += b;
    }
    // fgets keeps the line break, hence the "\n" at the end.
    EXPECT_EQ(std::string(line), "ZAMO_ENC 1 1000 4 3 " + hex + "\n");
}

TEST_F(EncryptionFiles, BatchesCountFailuresAndNeverOverwrite) {
    auto px = Pixels(2 * 2, 9);
    auto png = ImageCodecs::EncodePng(px, 2, 2);
    fs::path good = Write("photo.png", png);
    // Three bytes are no image, so this file fails in decoding while the batch carries on.
    fs::path bad = Write("broken.png", {1, 2, 3});
    fs::path twin = Write("photo.jpg", png);  // same stem as photo.png
    std::vector<std::string> progress;
    EXPECT_THROW(BatchEncrypt({good}, dir_ / "out", "", {}, Fast), ZamoException);
    EXPECT_FALSE(fs::exists(dir_ / "out"));  // an empty password touches nothing

    auto result = BatchEncrypt(
        {good, bad, twin}, dir_ / "out", "pw",
        [&](int32_t done, int32_t total, const std::string& name) {
            progress.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + name);
        },
        Fast);
    EXPECT_EQ(result.Total, 3);
    EXPECT_EQ(result.Succeeded, 1);
    EXPECT_EQ(result.Failed, 2);
    ASSERT_EQ(result.Failures.size(), 2u);
    // rfind with position 0 tests for a prefix; the rest of the text is the decoder's own.
    EXPECT_EQ(result.Failures[0].rfind("broken.png: ", 0), 0u);
    EXPECT_EQ(result.Failures[1],
              "photo.jpg: Output file already exists: " + (dir_ / "out" / "photo.durv-enc").string());
    EXPECT_EQ(progress, (std::vector<std::string>{"1/3 photo.png", "2/3 broken.png", "3/3 photo.jpg"}));

    // Decrypting beside an existing photo.png refuses instead of replacing it.
    fs::path encrypted = dir_ / "out" / "photo.durv-enc";
    // The output would be in/photo.png, which still exists from the start of the test.
    auto decrypted = BatchDecrypt({encrypted}, dir_ / "in", "pw");
    EXPECT_EQ(decrypted.Failed, 1);
    EXPECT_EQ(ReadFileBytes(good, 1 << 20), png);
    // The same file succeeds in a new directory, so the refusal above came from the existing
    // target.
    auto fresh = BatchDecrypt({encrypted}, dir_ / "plain", "pw");
    EXPECT_EQ(fresh.Succeeded, 1);
    EXPECT_EQ(ImageCodecs::LoadRgba(ReadFileBytes(dir_ / "plain" / "photo.png", 1 << 20), "png").Rgba, px);

    auto empty = BatchDecrypt({}, dir_ / "plain", "pw", [&](int32_t, int32_t, const std::string&) { FAIL(); });
    EXPECT_EQ(empty.Total, 0);
}

// Removing ".zamo-enc" leaves "shot.PNG", which already ends in png in some case and is kept, and
// "plain", which gains ".png".
TEST_F(EncryptionFiles, DecryptedNamesKeepOrAddPng) {
    auto px = Pixels(1, 10);
    Write("shot.PNG.zamo-enc", EncryptImage(px, 1, 1, "pw", Fast));
    Write("plain.zamo-enc", EncryptImage(px, 1, 1, "pw", Fast));
    auto result = BatchDecrypt({dir_ / "in" / "shot.PNG.zamo-enc", dir_ / "in" / "plain.zamo-enc"}, dir_ / "out", "pw");
    EXPECT_EQ(result.Succeeded, 2);
    EXPECT_TRUE(fs::exists(dir_ / "out" / "shot.PNG"));
    EXPECT_TRUE(fs::exists(dir_ / "out" / "plain.png"));
}

}  // namespace
}  // namespace zamo
