#pragma once

#include <string>
#include <utility>

#include "core/Json.h"
#include "core/JsonWriter.h"
#include "io/native/NativeJsonForms.h"

namespace zamo::test {

// The compact text a writer callback produces.
template <typename Write>
std::string JsonOf(Write&& write) {
    JsonWriter w;
    write(w);
    return w.Take();
}

// Parsed JSON with the root path its readers take.
class Parsed {
public:
    explicit Parsed(std::string text) : doc_(JsonDocument::Parse(std::move(text))), root_(doc_.Source()) {}
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
    const JsonValue& Value() const { return doc_.Root(); }
    const NativeJson::JsonPath& Root() const { return root_; }
    const JsonDocument& Document() const { return doc_; }

private:
    JsonDocument doc_;
    NativeJson::JsonPath root_;
};

// The text of a fixture under tests/data/io.
std::string FixtureText(const std::string& relative);

}  // namespace zamo::test
