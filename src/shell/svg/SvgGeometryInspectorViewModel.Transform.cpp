// The numeric transform of the selected scene objects.
#include <cmath>

#include "core/NumberText.h"
#include "core/Unicode.h"
#include "engine/SvgEditSession.h"
#include "shell/i18n/I18nService.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgGeometryInspectorViewModel.h"
#include "shell/svg/SvgInspectorSelection.h"
#include "shell/svg/SvgTransformDialogViewModel.h"
#include "svg/SvgSceneTransformOps.h"
#include "svg/SvgValueParsers.h"

namespace zamo {
namespace {

// The order is a, b, c, d, e, f as in an SVG matrix(), so the offset sits in the last two places.
svg::SvgMatrix Translation(float x, float y) { return {1, 0, 0, 1, x, y}; }

}  // namespace

// Tries six bare numbers first, then the SVG transform syntax. "1 0 0 1 10 5" becomes a move by
// (10, 5) through the first way. Six numbers that spell the identity are accepted there, while
// "translate(0)" reaches the second way and is refused. On failure the matrix is left all zero, so
// callers must look at the result before using it.
bool SvgGeometryInspectorViewModel::TryParseTransformText(std::string_view text, svg::SvgMatrix& matrix) {
    matrix = {0, 0, 0, 0, 0, 0};
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // Runs one step past the end so that the last piece is also cut off. Runs of separators yield
    // no empty pieces: "1,, 2" gives "1" and "2".
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == ',' || text[i] == ' ' || text[i] == '\t' || text[i] == ';') {
            if (i > start) pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    if (pieces.size() == 6) {
        float values[6];
        bool numbers = true;
        for (size_t i = 0; i < 6 && numbers; ++i) {
            const std::optional<double> value = ParseFloatInvariant(pieces[i]);
            // Tested after narrowing, since a number can be finite as a double and still not fit a
            // float. One bad piece sends the whole text on to the transform parser.
            numbers = value && std::isfinite(static_cast<float>(*value));
            if (numbers) values[i] = static_cast<float>(*value);
        }
        if (numbers) {
            matrix = {values[0], values[1], values[2], values[3], values[4], values[5]};
            return true;
        }
    }
    svg::Notes notes;
    const svg::SvgMatrix parsed = svg::SvgTransformParser::Parse(text, &notes);
    // The identity reads as "nothing understood": a list that means no change is refused.
    if (!notes.empty() || parsed == svg::SvgMatrix::Identity()) return false;
    matrix = parsed;
    return true;
}

Task<> SvgGeometryInspectorViewModel::OpenSvgTransformDialog() {
    const auto session = selection_.SceneSession();
    if (!session || session->SelectedObjects().empty()) {
        SetStatusMessage("Select an object to transform");
        co_return;
    }
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    if (!dialogs) {
        SetStatusMessage("Transform needs a dialog host in this environment");
        co_return;
    }
    auto model = std::make_shared<SvgTransformDialogViewModel>(SvgEditViewModel::SvgSelectionBounds(*session));
    // Nothing happens once the editor is gone.
    model->Confirmed = [this, alive = Context().Alive()](const SvgTransformDialogApply& apply) {
        if (*alive) ApplySvgTransform(apply);
    };
    co_await dialogs->ShowSvgTransform(model);
}

// Checks the session and selection again, since both may have changed while the dialog was open.
// All steps build on a working scene, and the session receives the result once at the end.
void SvgGeometryInspectorViewModel::ApplySvgTransform(const SvgTransformDialogApply& apply) {
    const auto session = selection_.SceneSession();
    if (!session || session->SelectedObjects().empty()) {
        SetStatusMessage("Select an object to transform");
        return;
    }
    const svg::SvgBounds b = SvgEditViewModel::SvgSelectionBounds(*session);
    const float w = std::max(0.0f, b.MaxX - b.MinX), h = std::max(0.0f, b.MaxY - b.MinY);
    // The dialog gives a target size, turned here into a factor: a box 50 wide with W at 100 gives
    // 2. A box without width, or a W of zero or less, gives 1, which means no scaling and avoids
    // dividing by zero.
    const float sx = w > 0 && apply.W > 0 ? apply.W / w : 1.0f;
    const float sy = h > 0 && apply.H > 0 ? apply.H / h : 1.0f;
    const float angle = apply.AngleDeg * 3.1415927f / 180.0f;
    const bool hasMatrix = !Trim(apply.MatrixText).empty();
    svg::SvgMatrix matrix;
    // Parsed before any step runs, so text that cannot be read stops the whole apply with the
    // scene unchanged.
    if (hasMatrix && !TryParseTransformText(apply.MatrixText, matrix)) {
        SetStatusMessage(I18n::T("Code.Status.TransformTextNotUnderstood0", apply.MatrixText));
        return;
    }
    svg::SvgScenePtr working = session->Scene();
    std::optional<std::string> firstRefusal;
    bool any = false;
    // Each success becomes the input of the next step. A refused step leaves the working scene as
    // it was and the later ones still run; the first reason is kept for the status message.
    auto step = [&](const svg::SvgSceneEditResult& result) {
        if (result.Success) {
            working = result.Document;
            any = true;
        } else if (!firstRefusal) {
            firstRefusal = result.Reason;
        }
    };
    const float dx = apply.X - b.MinX, dy = apply.Y - b.MinY;
    // The pivot moves and scales with the box, so a turn after a move stays
    // about the same point of the object.
    const float pivotX = apply.X + (apply.PivotX + dx - apply.X) * sx;
    const float pivotY = apply.Y + (apply.PivotY + dy - apply.Y) * sy;
    // Setting a transform outright does not look at locks; a locked object stays.
    auto setTransform = [&](const Guid& id, const svg::SvgMatrix& transform) {
        if (svg::SvgSceneTransformOps::IsLocked(working, id))
            step({working, false, std::string("Object is locked")});
        else
            step(svg::SvgSceneTransformOps::SetTransform(working, id, transform));
    };
    // The offsets and factors come from the box of the whole selection, so several objects keep
    // their arrangement. The order matters: scaling is anchored at X, Y, where the move has just
    // put the box corner, and the turn uses the pivot that already includes both.
    for (const Guid& id : session->SelectedObjects()) {
        if (hasMatrix) setTransform(id, matrix);
        // A NaN offset counts as a move, which the model then refuses.
        if (!(dx == 0) || !(dy == 0)) step(svg::SvgSceneTransformOps::Translate(working, id, dx, dy));
        if (sx != 1 || sy != 1) step(svg::SvgSceneTransformOps::Scale(working, id, sx, sy, apply.X, apply.Y));
        if (angle != 0) step(svg::SvgSceneTransformOps::Rotate(working, id, angle, pivotX, pivotY));
        if (apply.SkewXDeg != 0 || apply.SkewYDeg != 0) {
            // Looked up in the working scene, because the node in the session's scene lacks the
            // transform the earlier steps have set.
            const svg::SvgNodePtr node = working->FindNode(id);
            if (!node) continue;
            constexpr double degrees = 3.14159265358979323846 / 180.0;
            const svg::SvgMatrix skewY{1, static_cast<float>(std::tan(apply.SkewYDeg * degrees)), 0, 1, 0, 0};
            // The tangent is the shift per unit of the other axis: 45 degrees moves x by the full
            // value of y.
            const svg::SvgMatrix skewX{1, 0, static_cast<float>(std::tan(apply.SkewXDeg * degrees)), 1, 0, 0};
            // About the pivot, after the node's own transform, in its parent's space.
            const svg::SvgMatrix skew =
                Translation(apply.PivotX, apply.PivotY) * skewY * skewX * Translation(-apply.PivotX, -apply.PivotY);
            step(svg::SvgSceneTransformOps::SetTransform(working, id, skew * node->Transform));
        }
    }
    // Reached with no success either because every step was refused or because the dialog asked
    // for no change; the fallback text covers the second case.
    if (!any) {
        SetStatusMessage(firstRefusal.value_or("Nothing to transform"));
        return;
    }
    if (!session->ReplaceScene(working)) {
        SetStatusMessage(firstRefusal.value_or("Transform could not be applied"));
        return;
    }
    selection_.Preview(*session);
    selection_.NotifyEdited();
    SetStatusMessage(firstRefusal ? I18n::T("Code.Status.TransformApplied0", *firstRefusal)
                                  : std::string("Transform applied"));
}

}  // namespace zamo
