#pragma once

#include <string>

namespace zamo {

// Overwrites a secret (a password) before its memory is released, through a
// volatile pointer so the stores are not optimised away.
inline void SecureWipe(std::string& secret) {
    volatile char* bytes = secret.data();
    for (size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
    secret.clear();
}

}  // namespace zamo
