/*
 * Compares file names with an ICU collator that reads digit runs as numbers.
 */
#include "core/FileNameOrder.h"

#include <unicode/ucol.h>

namespace zamo {

FileNameOrder::FileNameOrder() {
    UErrorCode status = U_ZERO_ERROR;
    // The root collation: no one language's exceptions.
    UCollator* collator = ucol_open("", &status);
    if (U_SUCCESS(status) && collator) {
        ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        collator_.reset(collator, ucol_close);
    }
}

bool FileNameOrder::operator()(std::string_view a, std::string_view b) const {
    if (collator_) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult order = ucol_strcollUTF8(collator_.get(), a.data(), static_cast<int32_t>(a.size()),
                                                        b.data(), static_cast<int32_t>(b.size()), &status);
        if (U_SUCCESS(status) && order != UCOL_EQUAL) return order == UCOL_LESS;
    }
    // Reached without a collator, after a failed comparison, or when the collator finds the names
    // equal; identical names give false, as std::sort requires of its comparer.
    return a < b;
}

}  // namespace zamo
