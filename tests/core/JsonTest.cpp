/*
 * Tests the JSON reader and writer, first apart and then together. The reader's side covers member
 * order, numbers kept as text, access to the exact source bytes, the position and path reported
 * for an error, and the depth limit. The writer's side pins its output character by character, in
 * compact and indented form, so a change in escaping or number format fails here. The last test
 * feeds the writer's output back to the reader.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Json.h"
#include "core/JsonWriter.h"

namespace zamo {
namespace {

// Turns an expected parse failure into a value whose position and path can be examined. If the
// text parses after all, the test is marked as failed and a placeholder is returned, so the caller
// can carry on.
JsonError ParseError(std::string_view text, const JsonReadOptions& options = {}) {
    try {
        ParseJson(text, options);
    } catch (const JsonError& e) {
        return e;
    }
    ADD_FAILURE() << "no JsonError for: " << text;
    return JsonError("none");
}

TEST(JsonReader, KeepsMembersInOrderWithDuplicates) {
    JsonValue v = ParseJson(R"({"b":1,"a":2,"b":3})");
    ASSERT_TRUE(v.IsObject());
    ASSERT_EQ(v.Members().size(), 3u);
    EXPECT_EQ(v.Members()[0].Key, "b");
    EXPECT_EQ(v.Members()[1].Key, "a");
    EXPECT_EQ(v.Members()[2].Key, "b");
    // With a repeated key, Find gives the first member and FindLast the last; both stay in the
    // list.
    EXPECT_EQ(v.Find("b")->NumberText(), "1");
    EXPECT_EQ(v.FindLast("b")->NumberText(), "3");
    EXPECT_EQ(v.Find("B"), nullptr);  // keys are case-sensitive
}

TEST(JsonReader, NumbersKeepTheirText) {
    JsonValue v = ParseJson("[1, 1.0, -0, 1e2, 2147483648, -9223372036854775808, 1e400, 1e-400, 3.4028236e38]");
    const auto& items = v.Items();
    EXPECT_EQ(items[0].NumberText(), "1");
    EXPECT_EQ(items[1].NumberText(), "1.0");
    // Equality goes by the stored text, so 1 and 1.0 differ although both read as the same double.
    EXPECT_NE(items[0], items[1]);
    EXPECT_EQ(items[0].TryGetInt32(), 1);
    EXPECT_FALSE(items[1].TryGetInt32());  // fraction
    EXPECT_EQ(items[1].TryGetDouble(), 1.0);
    EXPECT_EQ(items[2].TryGetInt32(), 0);
    // Minus zero is accepted as an unsigned zero; the sign alone does not make it out of range.
    EXPECT_EQ(items[2].TryGetUInt32(), 0u);
    // 1e2 is the whole number 100, but the integer getters refuse any exponent, while the
    // floating-point ones take it.
    EXPECT_FALSE(items[3].TryGetInt64());  // exponent
    EXPECT_EQ(items[3].TryGetFloat(), 100.0f);
    EXPECT_FALSE(items[4].TryGetInt32());
    EXPECT_EQ(items[4].TryGetUInt32(), 2147483648u);
    EXPECT_EQ(items[5].TryGetInt64(), INT64_MIN);
    EXPECT_FALSE(items[5].TryGetUInt64());
    EXPECT_FALSE(items[6].TryGetDouble());    // overflow
    EXPECT_EQ(items[7].TryGetDouble(), 0.0);  // underflow reads as zero
    // The largest float is about 3.4028235e38, and this value lies far enough above it not to
    // round down.
    EXPECT_FALSE(items[8].TryGetFloat());     // beyond the float range
    EXPECT_TRUE(items[8].TryGetDouble());
}

TEST(JsonReader, ReturnsExactSourceBytesOfValues) {
    JsonDocument doc = JsonDocument::Parse("{ \"a\" : [1,  2.50 ,{\"x\":\"\\u0041\"}] , \"b\":true }");
    const JsonValue* a = doc.Root().Find("a");
    ASSERT_NE(a, nullptr);
    // The raw text runs from the first to the last byte of the value: spaces and escapes inside it
    // are kept, those around it are not.
    EXPECT_EQ(doc.RawText(*a), "[1,  2.50 ,{\"x\":\"\\u0041\"}]");
    EXPECT_EQ(doc.RawText(a->Items()[1]), "2.50");
    EXPECT_EQ(doc.RawText(*a->Items()[2].Find("x")), "\"\\u0041\"");
    EXPECT_EQ(a->Items()[2].Find("x")->GetString(), "A");
    EXPECT_EQ(doc.RawText(doc.Root()), doc.Source());
}

TEST(JsonReader, DecodesEscapesAndUtf8) {
    JsonValue v = ParseJson(R"(["\"\\\/\b\f\n\r\t", "\u00e9\uD83D\uDE00", "é😀"])");
    EXPECT_EQ(v.Items()[0].GetString(), "\"\\/\b\f\n\r\t");
    // The pair D83D DE00 joins into the single code point U+1F600, four bytes in UTF-8, and is not
    // encoded as two halves.
    EXPECT_EQ(v.Items()[1].GetString(), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(v.Items()[2].GetString(), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_TRUE(ParseJson("\xEF\xBB\xBF{}").IsObject());  // byte-order mark skipped
}

TEST(JsonReader, RefusesMalformedTextWithPosition) {
    struct Case {
        const char* text;
        int64_t line, byte;
        // The path leads to the value being read when the error arose. A key that is no plain name
        // is put in brackets and quotes, as in $['we ird'][1].
        const char* path;
    } cases[] = {
        {"{\"a\":1 // note\n}", 0, 7, "$"},
        {"{\"a\":1 /* note */}", 0, 7, "$"},
        {"[1,2,]", 0, 5, "$"},
        {"{\"a\":1,}", 0, 7, "$"},
        {"{\n  \"a\": [1, x]\n}", 1, 11, "$.a[1]"},
        {"[\"\xC3\"]", 0, 2, "$[0]"},
        {"[\"\xFF\"]", 0, 2, "$[0]"},
        {"\"\\uD800\"", 0, 1, "$"},
        {"\"a\tb\"", 0, 2, "$"},
        {"01", 0, 1, "$"},
        {"1.", 0, 2, "$"},
        {"-", 0, 1, "$"},
        {"[1] 2", 0, 4, "$"},
        {"", 0, 0, "$"},
        {"{\"a\" 1}", 0, 5, "$"},
        {"nul", 0, 0, "$"},
        {"[1 2]", 0, 3, "$"},
        {"{\"we ird\":[true,tru]}", 0, 16, "$['we ird'][1]"},
    };
    for (const auto& c : cases) {
        JsonError e = ParseError(c.text);
        EXPECT_EQ(e.LineNumber(), c.line) << c.text;
        EXPECT_EQ(e.BytePositionInLine(), c.byte) << c.text;
        EXPECT_EQ(e.Path(), c.path) << c.text;
        EXPECT_FALSE(e.Message().empty());
    }
}

TEST(JsonReader, DepthLimit) {
    auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
    };
    EXPECT_NO_THROW(ParseJson(nested(64)));
    // The default limit of 64 levels is inclusive, so the 65th bracket, at byte 64, is the one
    // refused.
    JsonError e = ParseError(nested(65));
    EXPECT_EQ(e.BytePositionInLine(), 64);
    JsonReadOptions shallow;
    shallow.MaxDepth = 2;
    EXPECT_NO_THROW(ParseJson("{\"a\":[1]}", shallow));
    // Objects and arrays count alike: the inner {} is the third level where two are allowed.
    ParseError("{\"a\":[{}]}", shallow);
}

TEST(JsonReader, OptionalLeniency) {
    JsonReadOptions lenient;
    lenient.AllowComments = true;
    lenient.AllowTrailingCommas = true;
    JsonValue v = ParseJson("{ // c\n \"a\": [1, 2, ], /* x */ }", lenient);
    // A trailing comma adds no empty or null element.
    EXPECT_EQ(v.Find("a")->Items().size(), 2u);
}

TEST(JsonWriter, EscapesExactly) {
    std::string out;
    AppendJsonString(out, "\" & ' + < > \\ ` \x7F \xC3\xA9 \xF0\x9F\x98\x80 / \b\t\n\f\r\x01");
    EXPECT_EQ(out,
              "\"\\u0022 \\u0026 \\u0027 \\u002B \\u003C \\u003E \\\\ \\u0060 \\u007F \\u00E9 \\uD83D\\uDE00 / "
              "\\b\\t\\n\\f\\r\\u0001\"");
}

TEST(JsonWriter, CompactAndIndentedForms) {
    // One builder serves both writers, so the two expected texts differ in layout alone.
    auto build = [](JsonWriter& w) {
        w.StartObject();
        w.Key("name").String("Sky");
        w.Key("opacity").Float(0.5f);
        w.Key("big").Float(1e15f);
        // JSON has no number for NaN, so with the default options it is written as a string.
        w.Key("nan").Float(std::numeric_limits<float>::quiet_NaN());
        // Float and Double do not share a format: 1e15f comes out as 1E+15, yet the double 1e16 is
        // written in full digits.
        w.Key("d").Double(1e16);
        w.Key("list").StartArray().Int(-1).UInt(2).Bool(true).Null().EndArray();
        w.Key("empty").StartArray().EndArray();
        w.Key("obj").StartObject().EndObject();
        w.Key("raw").RawNumber("1.0");
        w.EndObject();
    };
    JsonWriter compact;
    build(compact);
    EXPECT_EQ(compact.Text(), R"({"name":"Sky","opacity":0.5,"big":1E+15,"nan":"NaN","d":10000000000000000,)"
                              R"("list":[-1,2,true,null],"empty":[],"obj":{},"raw":1.0})");

    JsonWriteOptions opts;
    opts.Indented = true;
    JsonWriter indented(opts);
    build(indented);
    // Empty arrays and objects stay on one line even when indented, and no line break follows the
    // last brace.
    EXPECT_EQ(indented.Text(),
              "{\n"
              "  \"name\": \"Sky\",\n"
              "  \"opacity\": 0.5,\n"
              "  \"big\": 1E+15,\n"
              "  \"nan\": \"NaN\",\n"
              "  \"d\": 10000000000000000,\n"
              "  \"list\": [\n"
              "    -1,\n"
              "    2,\n"
              "    true,\n"
              "    null\n"
              "  ],\n"
              "  \"empty\": [],\n"
              "  \"obj\": {},\n"
              "  \"raw\": 1.0\n"
              "}");
}

TEST(JsonWriter, PlainStringSkipsTheHtmlSafeEscapes) {
    JsonWriter w;
    w.StartArray().PlainString("2026-03-04T05:06:07.12+00:00").String("+").EndArray();
    EXPECT_EQ(w.Text(), R"(["2026-03-04T05:06:07.12+00:00","\u002B"])");
}

TEST(JsonWriter, NonFiniteWithoutNamedLiteralsFails) {
    JsonWriteOptions opts;
    opts.NamedFloatLiterals = false;
    JsonWriter w(opts);
    w.StartArray();
    // With named literals switched off there is no way left to write infinity, so the call throws.
    EXPECT_THROW(w.Float(std::numeric_limits<float>::infinity()), ArgumentError);
}

TEST(JsonWriter, RawValueKeepsStoredTextExactly) {
    // Stored JSON text is copied as it is, white space and escapes included,
    // with separators placed as for any other value.
    JsonWriter w;
    w.StartObject();
    w.Key("a").RawValue(R"({ "k" : "\u00e9" })");
    // Raw values take part in comma placement like any others, though their own text is not
    // touched.
    w.Key("b").StartArray().RawValue("[1,2]").RawValue("\"s\"").EndArray();
    w.EndObject();
    EXPECT_EQ(w.Text(), R"({"a":{ "k" : "\u00e9" },"b":[[1,2],"s"]})");
}

TEST(JsonWriter, ValueRoundTripsThroughReader) {
    const char* text = R"({"a":[1,1.0,-2.5E-7,"x\u0026y"],"b":{"c":null,"c":false},"e":"\u00E9"})";
    JsonValue v = ParseJson(text);
    EXPECT_EQ(ToJsonText(v), text);
    EXPECT_EQ(ParseJson(ToJsonText(v)), v);
}

}  // namespace
}  // namespace zamo
