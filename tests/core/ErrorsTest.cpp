/*
 * Pins the exact texts of the error types, the parameter name and value they carry beside the
 * message, and the way one failure can wrap another and be described later through its
 * exception_ptr.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"

namespace zamo {
namespace {

TEST(Errors, MessagesAndParameters) {
    ArgumentNullError null("path");
    EXPECT_STREQ(null.what(), "Value cannot be null.");
    // The name is kept apart from what(); MessageWithParameter joins the two.
    EXPECT_EQ(null.ParamName(), "path");
    EXPECT_EQ(null.MessageWithParameter(), "Value cannot be null. (Parameter 'path')");

    ArgumentOutOfRangeError range("index");
    EXPECT_STREQ(range.what(), "Specified argument was out of the range of valid values.");
    EXPECT_FALSE(range.ActualValue());
    ArgumentOutOfRangeError valued("rate", -2.5, "rate must be positive");
    EXPECT_STREQ(valued.what(), "rate must be positive");
    EXPECT_EQ(valued.ParamName(), "rate");
    EXPECT_EQ(valued.ActualValue(), -2.5);

    ArgumentError plain("ZAMO path must not be null or whitespace.", "path");
    EXPECT_STREQ(plain.what(), "ZAMO path must not be null or whitespace.");
    // An empty name adds no suffix at all.
    EXPECT_EQ(WithParameterSuffix("x", ""), "x");
    EXPECT_STREQ(OperationCanceledError().what(), "The operation was canceled.");
    EXPECT_STREQ(OverflowError().what(), "Arithmetic operation resulted in an overflow.");
}

TEST(Errors, HierarchyAndInnerFailure) {
    try {
        try {
            throw FormatError("bad digits");
        } catch (...) {
            // current_exception has to be called inside the handler, while the FormatError is
            // still being handled; elsewhere it would give a null pointer.
            throw ZamoException("Plugin action 'x' failed: bad digits", std::current_exception());
        }
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Plugin action 'x' failed: bad digits");
        EXPECT_EQ(DescribeException(e.InnerException()), "bad digits");
    }
    EXPECT_THROW(throw ArgumentNullError("a"), ArgumentError);
    EXPECT_THROW(throw ArgumentOutOfRangeError("a"), ArgumentError);
    // An int carries no message to read, so the fallback text is used.
    EXPECT_EQ(DescribeException(std::make_exception_ptr(42)), "Unknown error.");
}

}  // namespace
}  // namespace zamo
