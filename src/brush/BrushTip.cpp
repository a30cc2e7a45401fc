/*
 * Gives a new tip a default instance of every section and makes copies that share none of them.
 * Ordinary copying duplicates only the section pointers, so Clone starts from such a copy and then
 * points it at newly allocated sections.
 */
#include "brush/BrushTip.h"

namespace zamo {

namespace {

// A fresh copy of a section, or null for a null one.
template <typename Section>
std::shared_ptr<const Section> CopySection(const std::shared_ptr<const Section>& section) {
    return section ? std::make_shared<const Section>(*section) : nullptr;
}

}  // namespace

BrushTip::BrushTip()
    : ShapeDynamics(std::make_shared<const BrushShapeDynamics>()),
      Scattering(std::make_shared<const BrushScattering>()),
      Texture(std::make_shared<const BrushTexture>()),
      DualBrush(std::make_shared<const DualBrushSettings>()),
      ColorDynamics(std::make_shared<const BrushColorDynamics>()),
      Transfer(std::make_shared<const BrushTransfer>()),
      Pose(std::make_shared<const BrushPose>()),
      Smoothing(std::make_shared<const BrushSmoothing>()),
      Locks(std::make_shared<const BrushSectionLocks>()),
      Mixer(std::make_shared<const BrushMixerSettings>()) {}

BrushTip BrushTip::Clone() const {
    // The plain settings and the tip mask are copied by value, but the section pointers still
    // alias this tip's until reassigned below. A section added to the class needs its own line
    // here, or clones would share it.
    BrushTip copy = *this;
    copy.ShapeDynamics = CopySection(ShapeDynamics);
    copy.Scattering = CopySection(Scattering);
    copy.Texture = CopySection(Texture);
    copy.DualBrush = CopySection(DualBrush);
    copy.ColorDynamics = CopySection(ColorDynamics);
    copy.Transfer = CopySection(Transfer);
    copy.Pose = CopySection(Pose);
    copy.Smoothing = CopySection(Smoothing);
    copy.Locks = CopySection(Locks);
    copy.Mixer = CopySection(Mixer);
    return copy;
}

}  // namespace zamo
