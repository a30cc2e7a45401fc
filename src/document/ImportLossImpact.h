#pragma once

#include <cstdint>

namespace zamo {

// What an import that could not be exact cost the user.
enum class ImportLossImpact : int32_t {
    // The rendered result may differ.
    Content = 0,
    // The pixels are unchanged; editability was lost.
    Editability = 1,
    // Only information about the file was lost.
    Information = 2,
};

}  // namespace zamo
