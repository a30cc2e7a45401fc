/*
 * Checks that a locator derives a view's name from the qualified type name of its view model, the
 * ending ViewModel becoming View, and builds the widget registered under that name.
 */
#include "app/mvvm/ViewLocator.h"

#include <memory>

#include <QLabel>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "shell/mvvm/ViewModelBase.h"

namespace zamo::locator_samples {

class AboutDialogViewModel : public ViewModelBase {};
class PrintViewModel : public ViewModelBase {};
// Observable but not derived from ViewModelBase, which is the difference Match has to notice.
class PlainObservable : public ObservableObject {};

TEST(ViewLocatorTest, FindsTheRegisteredViewByDerivedName) {
    QtTestApplication::Ensure();
    AboutDialogViewModel about;
    PrintViewModel print;
    PlainObservable plain;
    EXPECT_EQ(ViewLocator::ViewName(about), "zamo::locator_samples::AboutDialogView");
    EXPECT_TRUE(ViewLocator::Match(&about));
    EXPECT_FALSE(ViewLocator::Match(&plain));
    EXPECT_FALSE(ViewLocator::Match(nullptr));

    ViewLocator locator;
    ViewModelBase* seen = nullptr;
    locator.Register("zamo::locator_samples::AboutDialogView", [&](ViewModelBase& vm) {
        seen = &vm;
        return new QLabel("About");
    });
    std::unique_ptr<QWidget> view(locator.Build(&about));
    EXPECT_EQ(seen, &about);
    EXPECT_EQ(qobject_cast<QLabel*>(view.get())->text(), "About");
    // Nothing is registered for PrintViewModel, so Build answers with a label naming the view it
    // looked for. Only the null model below yields a null widget.
    std::unique_ptr<QWidget> missing(locator.Build(&print));
    ASSERT_NE(qobject_cast<QLabel*>(missing.get()), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(missing.get())->text(), "Not Found: zamo::locator_samples::PrintView");
    EXPECT_EQ(locator.Build(nullptr), nullptr);
}

}  // namespace zamo::locator_samples
