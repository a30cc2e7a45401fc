/*
 * Exercises a BindingRegistry through Root, a small object that registers stored properties,
 * computed values and a command under names. Reads, writes and command lookups go from the binding
 * source's functions to the registry by name and type. In the other direction, a change of a
 * stored property raises PropertyChanged, and the registry answers by raising the names that
 * depend on it through the same event. Record captures that sequence, so the tests can check order
 * as well as content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/mvvm/BindingRegistry.h"
#include "shell/mvvm/IBindingSource.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"

namespace zamo {
namespace {

// Each row gives type, name, initial value and two hooks, which are unused here. The order of the
// rows is the order in which the registry lists the names.
#define REGISTRY_TEST_PROPERTIES(P)                        \
    P(double, Zoom, 1.0, NoHook, NoAction)                 \
    P(std::string, Title, std::string(), NoHook, NoAction) \
    P(int, Count, 0, NoHook, NoAction)

// A root whose names a registry serves: a table, a computed value derived
// from two of its properties, a derived value of that one, and a command.
class Root : public ObservableObject, public IBindingSource {
public:
    ZAMO_REGISTERED_PROPERTIES(REGISTRY_TEST_PROPERTIES)

public:
    Root() {
        // Runs before the computed names are added, which puts the table's names at the front of
        // the list.
        RegisterProperties(registry_);
        // The names at the end are the ones whose changes make Caption stale. With Title "Doc" and
        // Count 2 it reads "Doc 2".
        registry_.AddComputed("Caption", [this] { return BindingValue(Title() + " " + std::to_string(Count())); },
                              {"Title", "Count"});
        // Depends on Caption although it reads Title, which makes a chain of two steps for the
        // notification tests. The last lambda is the writer: writing false empties the title,
        // writing true sets it to "untitled".
        registry_.AddComputed(
            "HasCaption", [this] { return BindingValue(!Title().empty()); }, {"Caption"},
            [this](const BindingValue& value) { SetTitle(std::get<bool>(value) ? "untitled" : ""); });
        registry_.AddCommand("ResetCommand", [this]() -> ICommand& { return reset_; });
    }

    BindingRegistry& Bindings() override { return registry_; }
    const BindingRegistry& Bindings() const override { return registry_; }
    // Hands out the object's own change event, so stored and derived names reach listeners through
    // one channel.
    Event<std::string_view>& BindingChanged() override { return PropertyChanged; }
    void ReportBindingFailure(const std::string& message) override { failures.push_back(message); }

    std::vector<std::string> failures;

private:
    // The registry receives the event to listen to and a callback for raising derived names, so
    // PropertyChanged must already exist when this member is built. The lambda holds this, as do
    // those in the constructor, so a Root has to stay where it was created.
    BindingRegistry registry_{PropertyChanged, [this](std::string_view name) { OnPropertyChanged(name); }};
    RelayCommand<> reset_{[this] { SetCount(0); }};
};

// Returns the names raised while the action runs, in the order heard. The subscription starts
// after the registry's own and ends on return, so consecutive calls do not mix. Names are copied
// into strings because a view need not outlive the notice.
std::vector<std::string> Record(Root& root, const std::function<void()>& action) {
    std::vector<std::string> heard;
    ScopedSubscription listen(root.PropertyChanged, [&](std::string_view name) { heard.emplace_back(name); });
    action();
    return heard;
}

TEST(BindingRegistryTest, ServesTheTableInOrderByNameAndType) {
    Root root;
    std::vector<std::string> names;
    for (const BoundName& name : root.Bindings().Names()) names.push_back(name.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Zoom", "Title", "Count", "Caption", "HasCaption", "ResetCommand"}));
    // The type is kept as the text written in the table.
    EXPECT_EQ(root.Bindings().Find("Zoom")->Type, "double");

    ASSERT_NE(root.FindProperty<double>("Zoom"), nullptr);
    EXPECT_EQ(*root.FindProperty<double>("Zoom"), 1.0);
    // The type must match exactly, as the table declares it.
    EXPECT_EQ(root.FindProperty<float>("Zoom"), nullptr);
    EXPECT_EQ(root.FindProperty<double>("Missing"), nullptr);
    EXPECT_EQ(root.FindProperty<double>("Caption"), nullptr);

    EXPECT_TRUE(root.SetPropertyByName<double>("Zoom", 2.5));
    EXPECT_EQ(root.Zoom(), 2.5);
    // An int is refused for a double property rather than converted.
    EXPECT_FALSE(root.SetPropertyByName<int>("Zoom", 3));
    EXPECT_FALSE(root.SetPropertyByName<double>("Caption", 3));

    // Count starts at 0, so it is moved away first; otherwise the reset would have no visible
    // effect.
    root.SetCount(4);
    ASSERT_NE(root.FindCommand("ResetCommand"), nullptr);
    EXPECT_EQ(root.FindCommand("Zoom"), nullptr);
    root.FindCommand("ResetCommand")->Execute({});
    EXPECT_EQ(root.Count(), 0);
}

TEST(BindingRegistryTest, ComputedNamesReadAndTakeWritesWhenTheyHaveAWriter) {
    Root root;
    root.SetTitle("Doc");
    root.SetCount(2);
    EXPECT_EQ(root.ReadComputedProperty("Caption"), BindingValue(std::string("Doc 2")));
    // Title exists but is stored, not computed, so this route finds nothing.
    EXPECT_EQ(root.ReadComputedProperty("Title"), std::nullopt);
    // Caption was registered without a writer, so the write is refused. HasCaption has one, and it
    // acts on Title.
    EXPECT_FALSE(root.Bindings().Write("Caption", BindingValue(std::string("x"))));
    EXPECT_TRUE(root.Bindings().Write("HasCaption", BindingValue(false)));
    EXPECT_EQ(root.Title(), "");
    // Registering a computed name again replaces its reader in place.
    root.Bindings().AddComputed("Caption", [] { return BindingValue(std::string("fixed")); });
    EXPECT_EQ(root.ReadComputedProperty("Caption"), BindingValue(std::string("fixed")));
    // Still six: the second registration of Caption took over the existing entry.
    EXPECT_EQ(root.Bindings().Names().size(), 6u);
}

TEST(BindingRegistryTest, RaisesTheNamesThatDependOnAChangedOne) {
    Root root;
    // Title changes Caption, which changes HasCaption. The registry raises
    // them from inside the source's notice, so a listener that came after it
    // hears the derived names first.
    EXPECT_EQ(Record(root, [&] { root.SetTitle("Doc"); }),
              (std::vector<std::string>{"HasCaption", "Caption", "Title"}));
    EXPECT_EQ(Record(root, [&] { root.SetCount(1); }), (std::vector<std::string>{"HasCaption", "Caption", "Count"}));
    // No computed name lists Zoom, so it is raised alone.
    EXPECT_EQ(Record(root, [&] { root.SetZoom(3); }), (std::vector<std::string>{"Zoom"}));
    // A cycle of dependencies ends where it began.
    root.Bindings().AddDependencies("Title", {"HasCaption"});
    // Count raises Caption, Caption raises HasCaption, and HasCaption now raises Title. Title
    // would lead back to Caption, which is already being raised, so the chain stops there. The
    // innermost notice reaches the recorder first, hence the reversed order.
    EXPECT_EQ(Record(root, [&] { root.SetCount(2); }),
              (std::vector<std::string>{"Title", "HasCaption", "Caption", "Count"}));
    // The added dependency belongs to Title; the list of HasCaption is unchanged.
    EXPECT_EQ(root.Bindings().Find("HasCaption")->DependsOn, (std::vector<std::string>{"Caption"}));
}

// Asking both answers and keeps a record. Unresolved names are recorded too, in the order first
// asked, and asking for NoSuchName a second time adds nothing. Commands count as resolved just as
// properties do.
TEST(BindingRegistryTest, AskRecordsEachNameOnceAndSaysWhetherItResolves) {
    Root root;
    EXPECT_TRUE(root.Bindings().Ask("Zoom"));
    EXPECT_FALSE(root.Bindings().Ask("NoSuchName"));
    EXPECT_TRUE(root.Bindings().Ask("ResetCommand"));
    EXPECT_FALSE(root.Bindings().Ask("NoSuchName"));
    EXPECT_EQ(root.Bindings().AskedNames(), (std::vector<std::string>{"Zoom", "NoSuchName", "ResetCommand"}));
}

}  // namespace
}  // namespace zamo
