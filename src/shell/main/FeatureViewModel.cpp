#include "shell/main/FeatureViewModel.h"

#include "core/Errors.h"

namespace zamo {

void FeatureViewModel::ReportCommandFailure(const std::exception_ptr& error) {
    SetStatusMessage(DescribeException(error));
}

}  // namespace zamo
