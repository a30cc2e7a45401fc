/*
 * Looks the filter id up in the filter rows and turns its dialog family into a command name; an id
 * without a row gets the default.
 */
#include "shell/filters/FilterRowCommands.h"

#include "filter/FilterRows.h"

namespace zamo {

std::string_view FilterCommandName(std::string_view filterId) {
    const FilterRow* row = FilterRows::Find(filterId);
    switch (row ? row->Dialog : FilterDialog::None) {
        case FilterDialog::Border: return "OpenBorderFilterDialogCommand";
        case FilterDialog::Distort: return "OpenDistortFilterDialogCommand";
        default: return "ApplyFilterCommand";
    }
}

}  // namespace zamo
