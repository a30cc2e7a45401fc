#pragma once

namespace zamo {

struct AppPreferencesData;

// What the preferences dialog changes of the editor (offered by the editor):
// a preferences record taking effect.
class IPreferencesHost {
public:
    // The record takes effect, then is saved once.
    virtual void ApplyPreferenceRecord(const AppPreferencesData& record) = 0;

protected:
    ~IPreferencesHost() = default;
};

}  // namespace zamo
