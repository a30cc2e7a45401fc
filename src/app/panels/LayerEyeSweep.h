#pragma once

#include <QObject>

namespace zamo {

class LayersPanel;

// The Layers panel's sweep over the eyes, from the press on an eye to its
// end. While it lasts it watches the whole application: the pointer leaves
// the eye it pressed, and that eye may go with a rebuild of the rows, yet
// the moves and the release still belong to the sweep. Every way the
// gesture ends ends the sweep once, so that what it changed is recorded:
// the release wherever it lands, the pointer grab going elsewhere (a popup,
// another window), the panel hiding, Escape (which does nothing else) or
// any other key (so that an undo pressed mid-sweep finds the sweep
// recorded), and this object going away with the panel.
class LayerEyeSweep final : public QObject {
public:
    explicit LayerEyeSweep(LayersPanel& panel) : panel_(panel) {}
    ~LayerEyeSweep() override { End(); }
    LayerEyeSweep(const LayerEyeSweep&) = delete;
    LayerEyeSweep& operator=(const LayerEyeSweep&) = delete;

    // The press on the eye of the row at index.
    void Begin(int index);
    void End();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StopWatching();

    LayersPanel& panel_;
    bool watching_ = false;
};

}  // namespace zamo
