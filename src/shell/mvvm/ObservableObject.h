#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "core/Event.h"
#include "core/Numerics.h"

namespace zamo {

// Whether a property setter is given the value it already holds. Floating
// values are equal when numerically equal or both NaN (so NaN over NaN and
// -0 over 0 change nothing); an absent optional differs from every present
// one; everything else uses the type's own ==, which for shared pointers is
// identity and for records their value equality.
template <typename T>
bool PropertyEquals(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>) {
        return NanEquals(a, b);
    } else {
        return a == b;
    }
}

template <typename T>
bool PropertyEquals(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || PropertyEquals(*a, *b);
}

// One observable property as its declaration table gives it.
struct PropertyDescriptor {
    std::string_view Name;
    std::string_view Type;
    std::string_view Hook;          // "NoHook" when there is none
    std::string_view AfterChanged;  // "NoAction" when nothing follows the changed notification
};

// An object whose properties announce their changes by name: PropertyChanging
// before the value is stored and PropertyChanged after, each carrying the
// property's name. Views and tests subscribe and match on the name.
class ObservableObject {
public:
    ObservableObject() = default;
    ObservableObject(const ObservableObject&) = delete;
    ObservableObject& operator=(const ObservableObject&) = delete;
    virtual ~ObservableObject() = default;

    Event<std::string_view> PropertyChanging;
    Event<std::string_view> PropertyChanged;

protected:
    void OnPropertyChanging(std::string_view name) { PropertyChanging.Emit(name); }
    void OnPropertyChanged(std::string_view name) { PropertyChanged.Emit(name); }

    // The setter of every observable property, in six steps:
    // 1. a value equal to the stored one (PropertyEquals) changes nothing;
    // 2. PropertyChanging(name); 3. the value is stored; 4. the change hook
    // runs with the new value (whatever it notifies or sets reaches listeners
    // before step 5); 5. PropertyChanged(name); 6. afterChanged runs (the
    // re-evaluation of commands that depend on the property).
    // Nothing is caught: when the hook throws, the value stays stored and
    // PropertyChanged is not raised. Returns whether the value changed.
    template <typename T, typename Hook, typename AfterChanged>
    bool SetProperty(T& field, const T& value, std::string_view name, Hook&& hook, AfterChanged&& afterChanged) {
        if (PropertyEquals(field, value)) return false;
        OnPropertyChanging(name);
        field = value;
        hook(value);
        OnPropertyChanged(name);
        afterChanged();
        return true;
    }

    // The Hook and AfterChanged of a property that has none.
    static void NoHook(const auto&) {}
    static void NoAction() {}
};

// Declares observable properties from a table, so each is written once. The
// table is a macro taking a macro P, with one row per property:
//     P(Type, Name, Default, Hook, AfterChanged)
// Hook is a member taking the new value, or NoHook; AfterChanged is a member
// without arguments, or NoAction. Each row gives the backing field Name_
// (initialised to Default), the getter Name(), the setter SetName(value) with
// the six steps of SetProperty, and an entry of the descriptor list.
// Types and defaults must not contain bare commas (use an alias).
#define ZAMO_PROPERTY_MEMBERS(Type, Name, Default, Hook, AfterChanged)                                          \
public:                                                                                                         \
    const Type& Name() const { return Name##_; }                                                                \
    void Set##Name(const Type& value) {                                                                         \
        this->SetProperty(                                                                                      \
            Name##_, value, #Name, [this](const Type& v) { this->Hook(v); }, [this] { this->AfterChanged(); }); \
    }                                                                                                           \
                                                                                                                \
private:                                                                                                        \
    Type Name##_ = Default;

#define ZAMO_PROPERTY_DESCRIPTOR(Type, Name, Default, Hook, AfterChanged) \
    ::zamo::PropertyDescriptor{#Name, #Type, #Hook, #AfterChanged},

#define ZAMO_PROPERTY_LOOKUP(Type, Name, Default, Hook, AfterChanged) \
    if constexpr (std::is_same_v<T, Type>) {                          \
        if (name == #Name) return &Name##_;                           \
    }

#define ZAMO_PROPERTY_ASSIGN(Type, Name, Default, Hook, AfterChanged) \
    if constexpr (std::is_same_v<T, Type>) {                          \
        if (name == #Name) {                                          \
            Set##Name(value);                                         \
            return true;                                              \
        }                                                             \
    }

#define ZAMO_PROPERTY_REGISTRATION(Type, Name, Default, Hook, AfterChanged) \
    registry.template AddStored<Type>(#Name, #Type, Name##_, [this](const Type& value) { Set##Name(value); });

// A generated getter or setter may implement an interface's member; it
// cannot say `override`, so clang's note that its class marks others is moot.
#if defined(__clang__)
#define ZAMO_GENERATED_MEMBERS(...)                                                                          \
    _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Winconsistent-missing-override\"") \
        __VA_ARGS__ _Pragma("clang diagnostic pop")
#else
#define ZAMO_GENERATED_MEMBERS(...) __VA_ARGS__
#endif

// Inside the class body: every row's members and the static PropertyList()
// with one descriptor per row in table order.
#define ZAMO_PROPERTY_TABLE(TABLE)                                                              \
    ZAMO_GENERATED_MEMBERS(TABLE(ZAMO_PROPERTY_MEMBERS))                                        \
public:                                                                                         \
    static std::span<const ::zamo::PropertyDescriptor> PropertyList() {                         \
        static constexpr ::zamo::PropertyDescriptor list[] = {TABLE(ZAMO_PROPERTY_DESCRIPTOR)}; \
        return list;                                                                            \
    }

// The table, and the by-name access of an object that serves its own names:
// FindProperty<T>(name) is the value of the property of that name and type
// (nullptr when there is none), SetPropertyByName<T> runs its setter and says
// whether such a property exists.
#define ZAMO_OBSERVABLE_PROPERTIES(TABLE)                           \
    ZAMO_PROPERTY_TABLE(TABLE)                                      \
    template <typename T>                                           \
    const T* FindProperty(std::string_view name) const {            \
        TABLE(ZAMO_PROPERTY_LOOKUP)                                 \
        return nullptr;                                             \
    }                                                               \
    template <typename T>                                           \
    bool SetPropertyByName(std::string_view name, const T& value) { \
        TABLE(ZAMO_PROPERTY_ASSIGN)                                 \
        return false;                                               \
    }

// The table of an object whose names a BindingRegistry serves (the root view
// model and the features it owns): RegisterProperties(registry) enters every
// row, in table order, with its field and setter.
#define ZAMO_REGISTERED_PROPERTIES(TABLE)         \
    ZAMO_PROPERTY_TABLE(TABLE)                    \
    template <typename Registry>                  \
    void RegisterProperties(Registry& registry) { \
        TABLE(ZAMO_PROPERTY_REGISTRATION)         \
    }

}  // namespace zamo
