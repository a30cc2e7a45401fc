#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zamo {

// Where a print job goes: a PDF file (the first choice) or one of the
// printers the platform lists.
struct PrintDestination {
    std::string Printer;  // empty for a PDF file
    std::string PdfPath;  // set once the file is chosen
    bool IsPdf() const { return Printer.empty(); }
    friend bool operator==(const PrintDestination&, const PrintDestination&) = default;
};

// The destination list of a print dialog: index 0 is a PDF file, then the
// printers in the platform's order.
struct PrintDestinationChoice {
    std::vector<std::string> Printers;
    int32_t SelectedIndex = 0;

    int32_t Count() const { return static_cast<int32_t>(Printers.size()) + 1; }
    // The selection clamped to the list.
    PrintDestination Selected() const {
        if (SelectedIndex <= 0 || SelectedIndex > static_cast<int32_t>(Printers.size())) return {};
        return PrintDestination{Printers[SelectedIndex - 1], {}};
    }
    // Selects that printer when it is listed, a PDF file otherwise.
    void Select(const PrintDestination& destination) {
        const auto found = std::find(Printers.begin(), Printers.end(), destination.Printer);
        SelectedIndex =
            destination.IsPdf() || found == Printers.end() ? 0 : static_cast<int32_t>(found - Printers.begin()) + 1;
    }
};

}  // namespace zamo
