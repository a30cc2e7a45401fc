/*
 * Turns a view model into a widget by name: the object's runtime type gives the view name, and the
 * factory registered under it builds the widget. A factory must be registered before Build needs
 * it, or a label stands in.
 */
#include "app/mvvm/ViewLocator.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <QLabel>

#include "shell/i18n/I18nService.h"
#include "shell/mvvm/ViewModelBase.h"

namespace zamo {

ViewLocator& ViewLocator::Instance() {
    static ViewLocator locator;
    return locator;
}

// Registering a name again replaces its earlier factory.
void ViewLocator::Register(const std::string& viewName, Factory factory) { factories_[viewName] = std::move(factory); }

bool ViewLocator::Match(const ObservableObject* data) { return dynamic_cast<const ViewModelBase*>(data) != nullptr; }

std::string ViewLocator::ViewName(const ViewModelBase& viewModel) {
    const char* mangled = typeid(viewModel).name();
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free; when it fails, the mangled name
    // is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // The search resumes 4 characters on, just past the "View" that replaced the 9 characters.
    for (size_t at = name.find("ViewModel"); at != std::string::npos; at = name.find("ViewModel", at + 4))
        name.replace(at, 9, "View");
    return name;
}

QWidget* ViewLocator::Build(ViewModelBase* param) const {
    if (!param) return nullptr;
    const std::string name = ViewName(*param);
    if (auto it = factories_.find(name); it != factories_.end()) return it->second(*param);
    return new QLabel(QString::fromStdString(I18n::T("Ui.ViewNotFound0", name)));
}

}  // namespace zamo
