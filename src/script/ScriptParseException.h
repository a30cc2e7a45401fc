#pragma once

#include "core/Errors.h"

namespace zamo {

// Every failure of the script language: a message and nothing else.
class ScriptParseException : public Exception {
public:
    using Exception::Exception;
};

}  // namespace zamo
