#pragma once

#include "ai/AiAction.h"
#include "ai/AiMessage.h"

namespace zamo::AiExecutor {

// The record for one tool call. Missing or wrongly typed arguments take
// their defaults; the few faults listed below raise:
// - add_vector_path, paint_stroke, draw_template without an argument object,
//   or a point whose first two entries are not numbers: InvalidOperationError;
// - shape_index not a plain 32-bit integer: FormatError.
// Stateless; any thread.
AiActionRecord Execute(const ToolCall& call);

}  // namespace zamo::AiExecutor
