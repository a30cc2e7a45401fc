#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/FileNameOrder.h"

namespace zamo {
namespace {

// Each list is in the order a file manager shows it; sorting any
// arrangement of it must give it back.
TEST(FileNameOrder, SortsAsAFileManagerDoes) {
    const std::vector<std::vector<std::string>> orders{
        {"img1.png", "img2.png", "img10.png", "img100.png"},
        {"a.png", "B.png", "c.png"},
        {"apple.jpg", "Apple.jpg", "äpple.jpg", "Äpple.jpg", "banana.jpg"},
        {"cote.png", "coté.png", "côte.png", "zebra.png"},
        {"IMG_9.JPG", "img_10.jpg", "IMG_11.JPG"},
        {"photo 2.png", "photo 10.png", "photo.png"},
        {"img02.png", "img2.png"},  // alike but for the bytes, which then decide
    };
    const FileNameOrder before;
    for (const std::vector<std::string>& expected : orders) {
        std::vector<std::string> names(expected.rbegin(), expected.rend());
        std::stable_sort(names.begin(), names.end(), before);
        EXPECT_EQ(names, expected);
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_FALSE(before(expected[i], expected[i])) << expected[i];
    }
}

}  // namespace
}  // namespace zamo
