#pragma once

namespace zamo {

class Engine;
class EngineService;

// The base of each family of edits EngineService is made of (layers,
// selection, strokes…). A family is a part of the one service, never an
// object of its own: its edits reach the engine the service wraps and end
// the way every edit of the service ends. The members are defined in
// EngineEditing.h, which only the families' sources include.
template <typename Family>
class EngineEditFamily {
protected:
    EngineEditFamily() = default;
    ~EngineEditFamily() = default;
    EngineEditFamily(const EngineEditFamily&) = delete;
    EngineEditFamily& operator=(const EngineEditFamily&) = delete;

    EngineService& Service();
    const EngineService& Service() const;
    // The engine of the document.
    zamo::Engine& Core();
    const zamo::Engine& Core() const;
    // The ends of an edit: a recomposite of what is dirty (which raises
    // Changed when it published); a recomposite, then Changed; exactly one
    // Changed, with the recomposite; Changed alone.
    void Refresh();
    void RefreshAndNotify();
    void RefreshAndNotifyOnce();
    void Notify();
    // Ends a gesture still held (HeldGestureEnding) before an edit it must
    // not straddle: the stroke becomes one step of its own, every sample
    // painted, and the edit follows it.
    void EndHeldGesture();
};

}  // namespace zamo
