/*
 * Runs one filter with a bad parameter through the dispatcher on a small noise layer and expects
 * both the matching exception type and unchanged pixels, so a refusal after a partial write fails
 * too.
 */
#include "FilterTestSupport.h"

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "filter/FilterOps.h"

namespace zamo::test {

void ExpectFilterFails(const char* id, const char* params, Fails kind) {
    SCOPED_TRACE(std::string(id) + " " + params);
    auto layer = NoiseLayer(6, 6);
    const auto before = layer->Pixels;
    const JsonValue p = Params(params);
    if (kind == Fails::Format)
        EXPECT_THROW(FilterOps::ApplyFilterMasked(*layer, id, {}, &p), FormatError);
    else
        EXPECT_THROW(FilterOps::ApplyFilterMasked(*layer, id, {}, &p), InvalidOperationError);
    EXPECT_EQ(layer->Pixels, before);
}

}  // namespace zamo::test
