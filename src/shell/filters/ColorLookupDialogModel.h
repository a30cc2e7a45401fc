#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "filter/Lut3D.h"
#include "shell/mvvm/ObservableObject.h"
#include "shell/mvvm/RelayCommand.h"
#include "shell/mvvm/Task.h"

namespace zamo {

class IUiDispatcher;

using OptionalError = std::optional<std::string>;

#define ZAMO_COLOR_LOOKUP_PROPERTIES(P)                         \
    P(std::string, Path, "", NoHook, NoAction)                  \
    P(int32_t, InterpolationIndex, 0, NoHook, NoAction)         \
    P(OptionalError, ErrorText, std::nullopt, NoHook, NoAction) \
    P(bool, IsBusy, false, NoHook, NoAction)

// Image > Adjustments > Color Lookup: a .cube or .3dl table file and how to
// sample it (0 trilinear, 1 tetrahedral). OK reads and checks the file (off
// the user-interface thread when a dispatcher is given) and hands the table
// to Confirmed; a file that cannot be used says why and the dialog stays
// open. The document changes only through whoever handles Confirmed.
class ColorLookupDialogModel : public ObservableObject {
public:
    // Large enough for a 256-point .cube table written with long decimals.
    static constexpr uint64_t MaxFileBytes = 512ull * 1024 * 1024;

    explicit ColorLookupDialogModel(IUiDispatcher* ui = nullptr);
    ~ColorLookupDialogModel() override;

    ZAMO_OBSERVABLE_PROPERTIES(ZAMO_COLOR_LOOKUP_PROPERTIES)

public:
    bool Tetrahedral() const { return InterpolationIndex() == 1; }
    // The table and the tetrahedral flag of the confirmed file.
    std::function<void(const Lut3D&, bool)> Confirmed;

    // The path trimmed; empty: "Choose a .cube or .3dl file first.".
    Task<> ConfirmAsync();
    void Cancel();
    // The dialog went: a read still running is forgotten.
    void Close();

    // The table in the file, or the message shown when there is none. Only
    // regular files up to MaxFileBytes are read (a device or a pipe would
    // never end).
    static std::variant<Lut3D, std::string> ReadTable(const std::string& path);

    RelayCommand<>& OkCommand() { return ok_; }
    RelayCommand<>& CancelCommand() { return cancel_; }
    Event<> RequestClose;

private:
    IUiDispatcher* ui_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    RelayCommand<> ok_;
    RelayCommand<> cancel_;
};

}  // namespace zamo
