#pragma once

#include <memory>
#include <string_view>

struct UCollator;

namespace zamo {

// The order a file manager lists names in, not that of their bytes: a run of
// digits compares as its number ("img2" before "img10"), letters by the
// alphabet with accents and then letter case as finer differences ("apple",
// "Apple", "äpple", "banana"; "B.png" after "a.png"). Names alike in all of
// that ("img2" and "img02") fall back to their bytes, so the order is total
// and the same on every run. UTF-8 names; a malformed byte sorts as U+FFFD.
class FileNameOrder {
public:
    FileNameOrder();
    // Whether `a` comes before `b`.
    bool operator()(std::string_view a, std::string_view b) const;

private:
    // Shared by copies (std::sort copies its comparer); only read once set up.
    std::shared_ptr<UCollator> collator_;
};

}  // namespace zamo
