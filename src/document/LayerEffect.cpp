#include "document/LayerEffect.h"

namespace zamo {

std::shared_ptr<LayerEffect> LayerEffect::CloneWithAngle(float angle) const {
    auto copy = std::make_shared<LayerEffect>();
    copy->fields_ = fields_;
    copy->fields_.Angle = angle;
    return copy;
}

}  // namespace zamo
