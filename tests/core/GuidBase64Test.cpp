/*
 * Tests the text form and uniqueness of Guid and the strict Base64 codec. Parsing is tried on
 * accepted and refused shapes, and new ids are collected into sets, so that a repeated id shows up
 * as a set that is too small. The same method covers a forked child, whose ids come back through a
 * pipe, and two threads that draw ids at once.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/Base64.h"
#include "core/Guid.h"

namespace zamo {
namespace {

TEST(Guid, TextFormRoundTrip) {
    auto g = Guid::Parse("0123ABCD-4567-89ab-CDEF-0123456789ab");
    ASSERT_TRUE(g);
    // The bytes follow the text from left to right, without the swapped leading groups of
    // mixed-endian layouts. Digits of either case are read, and lower case is written.
    EXPECT_EQ(g->Bytes[0], 0x01);
    EXPECT_EQ(g->Bytes[15], 0xab);
    EXPECT_EQ(g->ToString(), "0123abcd-4567-89ab-cdef-0123456789ab");
    EXPECT_TRUE(Guid::Empty().IsEmpty());
    EXPECT_EQ(Guid::Empty().ToString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Guid, ParseRefusesOtherShapes) {
    // In turn: no text, no hyphens, braces, one digit short, an underscore for a hyphen, and a
    // letter that is no hex digit.
    for (const char* bad : {"", "0123abcd45674567cdef0123456789ab", "{0123abcd-4567-89ab-cdef-0123456789ab}",
                            "0123abcd-4567-89ab-cdef-0123456789a", "0123abcd-4567-89ab-cdef_0123456789ab",
                            "0123abcg-4567-89ab-cdef-0123456789ab"})
        EXPECT_FALSE(Guid::Parse(bad)) << bad;
}

TEST(Guid, NewGuidIsVersion4AndUnique) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        Guid g = Guid::NewGuid();
        // The upper half of byte 6 holds the version, and the top two bits of byte 8 must be 10,
        // the variant. In the text the version is character 14, after eight digits, a hyphen, four
        // digits and a hyphen.
        EXPECT_EQ(g.Bytes[6] >> 4, 4);
        EXPECT_EQ(g.Bytes[8] & 0xC0, 0x80);
        std::string text = g.ToString();
        EXPECT_EQ(text[14], '4');
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

// Ids are read from the kernel a batch at a time: a forked child must not
// hand out the ids its parent has yet to hand out, before its first id or
// after many, and threads must not share a batch.
TEST(Guid, NewGuidsDifferAcrossForksAndThreads) {
    for (const int before : {1, 40}) {
        for (int i = 0; i < before; ++i) Guid::NewGuid();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            std::string ids;
            for (int i = 0; i < 3; ++i) ids += Guid::NewGuid().ToString();
            const ssize_t written = ::write(fds[1], ids.data(), ids.size());
            ::_exit(written == static_cast<ssize_t>(ids.size()) ? 0 : 1);
        }
        ::close(fds[1]);
        std::string child(3 * 36, '\0');
        size_t got = 0;
        // A pipe may deliver fewer bytes than asked for, so reading goes on until all 108
        // characters have arrived or the child has closed its end.
        for (ssize_t n; got < child.size() && (n = ::read(fds[0], child.data() + got, child.size() - got)) > 0;)
            got += static_cast<size_t>(n);
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_EQ(got, child.size());
        std::set<std::string> seen;
        for (int i = 0; i < 3; ++i) seen.insert(child.substr(static_cast<size_t>(i) * 36, 36));
        // The parent draws these after the fork. If both processes went on with the same batch,
        // they would match the child's three and the set would hold fewer than six.
        for (int i = 0; i < 3; ++i) seen.insert(Guid::NewGuid().ToString());
        EXPECT_EQ(seen.size(), 6u) << "after " << before << " ids in the parent";
    }
    std::vector<std::string> a, b;
    std::thread other([&] {
        for (int i = 0; i < 100; ++i) b.push_back(Guid::NewGuid().ToString());
    });
    // Each thread fills its own vector, and b is read only after the join, so neither needs a
    // lock.
    for (int i = 0; i < 100; ++i) a.push_back(Guid::NewGuid().ToString());
    other.join();
    std::set<std::string> seen(a.begin(), a.end());
    seen.insert(b.begin(), b.end());
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Base64, Rfc4648Vectors) {
    // Lengths 0 to 6 run through the padding cycle twice: one byte over gives "==", two give "=",
    // and a full group of three gives none.
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        std::string_view p(c.plain);
        std::vector<uint8_t> bytes(p.begin(), p.end());
        EXPECT_EQ(Base64Encode(bytes), c.encoded);
        auto back = Base64Decode(c.encoded);
        ASSERT_TRUE(back) << c.encoded;
        EXPECT_EQ(*back, bytes);
    }
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // 256 bytes are 85 groups of three and one over, so this covers every byte value and a padded
    // end.
    EXPECT_EQ(*Base64Decode(Base64Encode(all)), all);
    EXPECT_EQ(Base64Encode(std::vector<uint8_t>{0, 1, 2}), "AAEC");
}

// Nothing is skipped or repaired: missing or misplaced padding, white space and foreign characters
// all fail. In "Zh==" the h stands for 33, binary 100001, and its last four bits, 0001, belong to
// no byte.
TEST(Base64, StrictDecodeRefusesMalformedText) {
    // "Zh==" and "Zm9=" end in a character whose spare low bits are not zero.
    for (const char* bad :
         {"Zg", "Zg=", "Z===", "Zm9v YmFy", "Zm9v\n", "Zm=v", "Zh==", "Zm9=", "Zm9vYm9=", "Zm9*", "=Zg="})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

}  // namespace
}  // namespace zamo
