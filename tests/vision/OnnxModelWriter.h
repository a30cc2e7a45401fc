/*
 * Builds a whole model in memory as nested byte strings and puts it on disk in one go. Graph keeps
 * a single Message for the graph body, and its chainable calls append encoded nodes, inputs,
 * outputs and initializers to it in call order. ONNX wants nodes sorted topologically, so Node
 * calls must follow that order. A nested message is finished before it joins its parent, because
 * its length prefix needs the final size.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Writes tiny ONNX models (IR 8, opset 13) in the protobuf wire format, from
// the field numbers of the ONNX schema: just enough to build the graphs the
// tests run.
namespace zamo::onnx_test {

class Message {
public:
    Message& Varint(uint32_t field, uint64_t v) {
        Key(field, 0);
        Raw(v);
        return *this;
    }
    Message& Bytes(uint32_t field, const std::string& bytes) {
        Key(field, 2);
        Raw(bytes.size());
        out_ += bytes;
        return *this;
    }
    Message& Sub(uint32_t field, const Message& m) { return Bytes(field, m.out_); }
    const std::string& Encoded() const { return out_; }

private:
    // The wire type fills the low three bits: field 5 with wire type 2 gives 42, and field 20 with
    // wire type 0 gives 160, which already takes two bytes.
    void Key(uint32_t field, uint32_t wire) { Raw(uint64_t{field} << 3 | wire); }
    void Raw(uint64_t v) {
        // Seven bits go out per byte, lowest first, with the top bit set while more follow: 300
        // becomes AC 02. The test comes last so that zero still yields one byte.
        do {
            const auto byte = static_cast<char>((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
            out_.push_back(byte);
            v >>= 7;
        } while (v);
    }
    std::string out_;
};

enum ElementType : int32_t { Float = 1, Int64 = 7 };

class Graph {
public:
    // A tensor input or output of fixed dimensions.
    Graph& Input(const std::string& name, std::vector<int64_t> dims, ElementType type = Float) {
        graph_.Sub(11, ValueInfo(name, dims, type));
        return *this;
    }
    Graph& Output(const std::string& name, std::vector<int64_t> dims, ElementType type = Float) {
        graph_.Sub(12, ValueInfo(name, dims, type));
        return *this;
    }
    // A node; `to` sets the integer attribute of that name (Cast).
    Graph& Node(const std::string& op, std::vector<std::string> inputs, const std::string& output,
                int64_t castTo = -1) {
        Message node;
        for (const auto& in : inputs) node.Bytes(1, in);
        node.Bytes(2, output).Bytes(4, op);
        // A negative castTo adds no attribute. Field 20 declares the attribute an integer,
        // matching the value in field 3.
        if (castTo >= 0) node.Sub(5, Message().Bytes(1, "to").Varint(3, uint64_t(castTo)).Varint(20, 2));
        graph_.Sub(1, node);
        return *this;
    }
    Graph& FloatInit(const std::string& name, std::vector<int64_t> dims, const std::vector<float>& values) {
        std::string raw(values.size() * 4, '\0');
        // ONNX raw data is little-endian, so this plain copy relies on a host of that byte order.
        std::memcpy(raw.data(), values.data(), raw.size());
        return Init(name, dims, Float, raw);
    }
    Graph& Int64Init(const std::string& name, std::vector<int64_t> dims, const std::vector<int64_t>& values) {
        std::string raw(values.size() * 8, '\0');
        std::memcpy(raw.data(), values.data(), raw.size());
        return Init(name, dims, Int64, raw);
    }

    void Write(const std::filesystem::path& path) const {
        // The graph name goes into a copy, so graph_ stays unchanged and Write can be called
        // again.
        Message model;
        model.Varint(1, 8).Bytes(2, "zamo-tests").Sub(7, Message(graph_).Bytes(2, "g"));
        model.Sub(8, Message().Bytes(1, "").Varint(2, 13));
        std::ofstream(path, std::ios::binary) << model.Encoded();
    }

private:
    static Message ValueInfo(const std::string& name, const std::vector<int64_t>& dims, ElementType type) {
        Message shape;
        // Each dimension needs a message of its own here, while Init writes its dimensions as bare
        // integers.
        for (const int64_t d : dims) shape.Sub(1, Message().Varint(1, uint64_t(d)));
        Message tensor;
        tensor.Varint(1, uint64_t(type)).Sub(2, shape);
        return Message().Bytes(1, name).Sub(2, Message().Sub(1, tensor));
    }
    Graph& Init(const std::string& name, const std::vector<int64_t>& dims, ElementType type, const std::string& raw) {
        Message t;
        for (const int64_t d : dims) t.Varint(1, uint64_t(d));
        t.Varint(2, uint64_t(type)).Bytes(8, name).Bytes(9, raw);
        graph_.Sub(5, t);
        return *this;
    }
    Message graph_;
};

}  // namespace zamo::onnx_test
