#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// Root of every failure the system raises on purpose. what() is exactly the
// English message the user may see; an optional inner failure is kept for
// messages that wrap a caught error.
class Exception : public std::exception {
public:
    explicit Exception(std::string message, std::exception_ptr inner = nullptr);

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }
    const std::exception_ptr& InnerException() const noexcept { return inner_; }

private:
    std::string message_;
    std::exception_ptr inner_;
};

// A bad argument. ParamName names the parameter (may be empty).
class ArgumentError : public Exception {
public:
    explicit ArgumentError(std::string message, std::string paramName = {}, std::exception_ptr inner = nullptr);

    const std::string& ParamName() const noexcept { return paramName_; }

    // The message with the parameter named after it: "<message> (Parameter 'x')",
    // the form the editor's texts quote argument errors in, or the bare
    // message when there is no parameter name.
    std::string MessageWithParameter() const;

private:
    std::string paramName_;
};

// A required argument was absent. Default message "Value cannot be null.".
class ArgumentNullError : public ArgumentError {
public:
    explicit ArgumentNullError(std::string paramName);
    ArgumentNullError(std::string paramName, std::string message);
};

// An argument outside its allowed range. Default message
// "Specified argument was out of the range of valid values.". ActualValue is
// the offending number when the thrower gave it.
class ArgumentOutOfRangeError : public ArgumentError {
public:
    explicit ArgumentOutOfRangeError(std::string paramName);
    ArgumentOutOfRangeError(std::string paramName, std::string message);
    ArgumentOutOfRangeError(std::string paramName, double actualValue, std::string message);

    const std::optional<double>& ActualValue() const noexcept { return actualValue_; }

private:
    std::optional<double> actualValue_;
};

class InvalidOperationError : public Exception {
public:
    using Exception::Exception;
};

class NotSupportedError : public Exception {
public:
    using Exception::Exception;
};

// Text or data that does not have the expected form (bad Base64, a number
// that does not parse, a corrupt compressed stream).
class FormatError : public Exception {
public:
    using Exception::Exception;
};

// A size or count computation that leaves its range. Default message
// "Arithmetic operation resulted in an overflow.".
class OverflowError : public Exception {
public:
    OverflowError();
    using Exception::Exception;
};

// A lookup of a key that a table does not hold.
class KeyNotFoundError : public Exception {
public:
    using Exception::Exception;
};

class IoError : public Exception {
public:
    using Exception::Exception;
};

class OperationCanceledError : public Exception {
public:
    OperationCanceledError();
    using Exception::Exception;
};

// The editor's own failure, for errors that are no argument, format or I/O
// error.
class ZamoException : public Exception {
public:
    using Exception::Exception;
};

// Appends " (Parameter 'name')", the form argument errors are quoted in;
// returns the message unchanged when name is empty.
std::string WithParameterSuffix(std::string_view message, std::string_view paramName);

// The message of any exception: what() for std::exception, a fixed text for
// anything else. For use at boundaries that report failures as text.
std::string DescribeException(const std::exception_ptr& error);

}  // namespace zamo
