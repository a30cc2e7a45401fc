/*
 * Answers each question about an option from its Kind alone through the ToolKinds functions, so
 * nothing is cached and a changed Kind shows at once; Tooltip builds on Label and Shortcut, which
 * ToolTitle joins.
 */
#include "shell/tools/ToolOption.h"

#include "shell/tools/ToolKinds.h"
#include "shell/tools/ToolSlot.h"

namespace zamo {

std::string ToolOption::Label() const { return ToolKinds::Label(Kind); }

std::string ToolOption::Symbol() const { return ToolKinds::Symbol(Kind); }

std::string ToolOption::Shortcut() const { return ToolKinds::Shortcut(Kind); }

std::string ToolOption::Tooltip() const { return ToolTitle(Label(), Shortcut()); }

std::string ToolOption::IconSource() const { return ToolKinds::IconSource(ToolKinds::IconFile(Kind)); }

std::string ToolOption::FeaturedImage() const { return ToolKinds::FeaturedImage(Kind); }

}  // namespace zamo
