#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "document/Document.h"

namespace zamo {
namespace {

// A list long enough that lookups go through the index.
std::unique_ptr<Document> LongDocument() {
    auto doc = std::make_unique<Document>("d", 4, 2, true);
    for (int i = 0; i < 80; ++i) doc->AddLayerInternal("L" + std::to_string(i), 0);
    return doc;
}

// Every layer is found where it is, and every id gone is found nowhere;
// the lookups also leave the index remembering the current positions.
void ExpectLookupsRight(const Document& doc, const std::vector<uint64_t>& gone) {
    for (size_t i = 0; i < doc.Layers.size(); ++i) {
        const Layer& layer = *doc.Layers[i];
        ASSERT_EQ(doc.GetLayerById(layer.Id), &layer) << layer.Name;
        ASSERT_EQ(doc.LayerIndexById(layer.Id), static_cast<int32_t>(i)) << layer.Name;
    }
    for (const uint64_t id : gone) {
        EXPECT_EQ(doc.GetLayerById(id), nullptr) << id;
        EXPECT_EQ(doc.LayerIndexById(id), -1) << id;
    }
}

std::vector<uint64_t> Ids(const Document& doc) {
    std::vector<uint64_t> ids;
    for (const auto& layer : doc.Layers) ids.push_back(layer->Id);
    return ids;
}

// Each way the list changes, applied after every layer was looked up once,
// leaves every lookup right: through the document's own edits and their
// undo and redo, and through changes made to the public list directly.
TEST(LayerIdIndex, LookupsStayRightThroughEveryKindOfListChange) {
    auto doc = LongDocument();
    std::vector<uint64_t> gone;
    const struct {
        const char* Name;
        std::function<void(Document&)> Change;
    } changes[] = {
        {"add", [](Document& d) { d.AddLayerInternal("new", 0); }},
        {"insert below the others",
         [](Document& d) { d.InsertLayerAt(Layer::NewTransparent("bottom", 4, 2), 0, "Insert"); }},
        {"delete from the middle",
         [&](Document& d) {
             gone.push_back(d.Layers[20]->Id);
             d.DeleteLayerById(gone.back());
         }},
        {"undo the delete",
         [&](Document& d) {
             d.Undo();
             gone.pop_back();
         }},
        {"redo the delete",
         [&](Document& d) {
             gone.push_back(d.Layers[20]->Id);
             d.Redo();
         }},
        {"undo the delete, insert and add",
         [&](Document& d) {
             d.Undo();
             gone.pop_back();
             gone.push_back(d.Layers[0]->Id);
             d.Undo();
             gone.push_back(d.Layers.back()->Id);
             d.Undo();
         }},
        {"group and move a layer into it",
         [](Document& d) {
             const uint64_t group = d.AddGroup("G");
             d.ReparentLayer(d.Layers[3]->Id, group, "Move");
         }},
        {"reverse the list", [](Document& d) { std::reverse(d.Layers.begin(), d.Layers.end()); }},
        {"drop the bottom half",
         [&](Document& d) {
             const size_t half = d.Layers.size() / 2;
             for (size_t i = 0; i < half; ++i) gone.push_back(d.Layers[i]->Id);
             d.Layers.erase(d.Layers.begin(), d.Layers.begin() + static_cast<std::ptrdiff_t>(half));
         }},
        {"a loaded list in place of the old",
         [&](Document& d) {
             const std::vector<uint64_t> before = Ids(d);
             gone.insert(gone.end(), before.begin(), before.end());
             LayerList loaded;
             for (int i = 0; i < 50; ++i) {
                 auto layer = Layer::NewTransparent("loaded", 4, 2);
                 layer->Id = (uint64_t{1} << 40) + static_cast<uint64_t>(i);
                 loaded.push_back(layer);
             }
             d.Layers = std::move(loaded);
         }},
        {"ids swapped in place", [](Document& d) { std::swap(d.Layers[1]->Id, d.Layers[40]->Id); }},
    };
    ExpectLookupsRight(*doc, gone);
    for (const auto& c : changes) {
        SCOPED_TRACE(c.Name);
        c.Change(*doc);
        ASSERT_GE(doc->Layers.size(), 32u);
        ExpectLookupsRight(*doc, gone);
    }
}

}  // namespace
}  // namespace zamo
