#pragma once

#include <functional>
#include <map>
#include <string>

class QWidget;

namespace zamo {

class ObservableObject;
class ViewModelBase;

// Finds the view of a view model shown as content: the view is registered
// under the view model's full type name with every "ViewModel" replaced by
// "View" (zamo::AboutDialogViewModel gives zamo::AboutDialogView).
class ViewLocator {
public:
    using Factory = std::function<QWidget*(ViewModelBase&)>;

    static ViewLocator& Instance();

    void Register(const std::string& viewName, Factory factory);
    // Only view models are shown through the locator.
    static bool Match(const ObservableObject* data);
    // Null for null; an unregistered view gives a label "Not Found: " and
    // the derived name.
    QWidget* Build(ViewModelBase* param) const;
    static std::string ViewName(const ViewModelBase& viewModel);

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace zamo
