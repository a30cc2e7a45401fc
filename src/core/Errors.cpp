/*
 * Builds the messages of the exception types and turns caught exceptions back into text. The
 * argument errors pass their message and parameter name up to ArgumentError, which keeps the two
 * apart until MessageWithParameter joins them.
 */
#include "core/Errors.h"

namespace zamo {

Exception::Exception(std::string message, std::exception_ptr inner)
    : message_(std::move(message)), inner_(std::move(inner)) {}

ArgumentError::ArgumentError(std::string message, std::string paramName, std::exception_ptr inner)
    : Exception(std::move(message), std::move(inner)), paramName_(std::move(paramName)) {}

std::string ArgumentError::MessageWithParameter() const { return WithParameterSuffix(Message(), paramName_); }

// The parameter name comes first here but second in ArgumentError; both are strings, so a swap
// would compile unnoticed.
ArgumentNullError::ArgumentNullError(std::string paramName)
    : ArgumentError("Value cannot be null.", std::move(paramName)) {}

ArgumentNullError::ArgumentNullError(std::string paramName, std::string message)
    : ArgumentError(std::move(message), std::move(paramName)) {}

ArgumentOutOfRangeError::ArgumentOutOfRangeError(std::string paramName)
    : ArgumentError("Specified argument was out of the range of valid values.", std::move(paramName)) {}

ArgumentOutOfRangeError::ArgumentOutOfRangeError(std::string paramName, std::string message)
    : ArgumentError(std::move(message), std::move(paramName)) {}

// This is the one constructor that fills actualValue_; the others leave it empty.
ArgumentOutOfRangeError::ArgumentOutOfRangeError(std::string paramName, double actualValue, std::string message)
    : ArgumentError(std::move(message), std::move(paramName)), actualValue_(actualValue) {}

OverflowError::OverflowError() : Exception("Arithmetic operation resulted in an overflow.") {}

OperationCanceledError::OperationCanceledError() : Exception("The operation was canceled.") {}

std::string WithParameterSuffix(std::string_view message, std::string_view paramName) {
    std::string text(message);
    if (!paramName.empty()) {
        text += " (Parameter '";
        text += paramName;
        text += "')";
    }
    return text;
}

std::string DescribeException(const std::exception_ptr& error) {
    // std::rethrow_exception must not be given a null pointer, so no error yields an empty text.
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // The text is copied into the returned string before the handler ends and the exception
        // may be destroyed.
        return e.what();
    } catch (...) {
        return "Unknown error.";
    }
}

}  // namespace zamo
